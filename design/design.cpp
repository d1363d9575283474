// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "design/design.h"

#include "runtime/drag.h"
#include "runtime/form.h"
#include "runtime/icon_decoder.h"
#include "runtime/jpeg_decoder.h"
#include "runtime/key_actions.h"
#include "runtime/twips.h"

#include <QFont>
#include <QIcon>
#include <QImage>

#include <string>

namespace Ui {

namespace {

    using formrt::Twips;

    // How a control is arranged in the window: its place in twips from the client area's top left
    // corner, whether it is shown, and its place in the tab order.
    struct Arrangement
    {
        Twips left;
        Twips top;
        Twips width;
        Twips height;
        bool visible;
        qint16 tabIndex;
    };

    // The window.
    const char16_t *const Caption = u"www.mozaro.example ИТ - drag and drop";
    // At 15 twips to a pixel, the scale at which the picture's 4500 by 3750 twips are the 300 by
    // 250 points of HiddenNote, the client area is 613 by 424 pixels. The last tray column ends at
    // 8400 + 750 = 9150, just inside this width.
    constexpr Twips ClientWidth = 9195;
    constexpr Twips ClientHeight = 6360;
    constexpr quint32 FormBackColor = 0x00FFC0C0;
    const char *const FontFace = "Times New Roman";
    constexpr int FontPoints = 12;
    const char *const ProgramName = "mozaro";
    const char *const DisplayName = "Mozaro";
    const char *const DesktopFileName = MOZARO_APP_ID;
    const char *const Version = MOZARO_VERSION;
    const char *const FontResource = ":/fonts/LiberationSerif-Regular.ttf";
    const char *const IconResource = ":/mozaro.ico";
    const char *const PictureResource = ":/picture.jpg";
    // The same picture at twice the resolution, read only for a screen that shows it so.
    const char *const DoublePictureResource = ":/picture@2x.jpg";
    // What mozaro --help prints; %1 stands for the program's name.
    const char16_t *const Usage =
        u"Употреба: %1 [ОПЦИЯ]... [ФАЙЛ]\n"
        u"Пъзел от 30 части: подредете картината, като местите парчетата\n"
        u"с мишката или с клавиатурата. Клавишът H показва бледо цялата\n"
        u"картина в празните клетки и я скрива отново.\n"
        u"\n"
        u"С ФАЙЛ пъзелът е от ваша картина (JPEG, PNG, GIF, BMP, WebP, TIFF,\n"
        u"SVG...), изрязана от средата ѝ. Ctrl+O отваря друга картина; може и\n"
        u"да пуснете файл с картина върху прозореца.\n"
        u"\n"
        u"  -h, --help      извежда тази помощ и излиза\n"
        u"  -v, --version   извежда версията и излиза\n"
        u"\n"
        u"Приемат се и общите опции на програмите с Qt, например\n"
        u"-platform ИМЕ и -display ДИСПЛЕЙ; вижте man %1.\n";

    // The controls.
    constexpr Arrangement TitleStrip { 2280, 0, 4455, 375, true, 2 };
    const char16_t *const TitleCaption = u"ИТ - пъзел, drag and drop";
    constexpr quint32 TitleBackColor = 0x0080C0FF;

    constexpr Arrangement ClearButton { 7560, 0, 975, 375, true, 5 };
    const char16_t *const ClearCaption = u"Изчисти";
    constexpr quint32 ClearBackColor = 0x000000FF;

    // Hidden, yet both the store of the picture and the measure of the board: BuildBoard divides
    // its width by 6 and its height by 5, which gives cells of 750 by 750 twips, and lays the
    // cells over it. Sides that do not divide evenly would lose the remainder there.
    constexpr Arrangement SourcePicture { 2280, 480, 4500, 3750, false, 3 };
    // The one board cell that is designed. BuildBoard sets its place and size again from
    // SourcePicture and loads cells 1 to 29 from it, so a change to these numbers alone does not
    // last past the form's Load.
    constexpr Arrangement BoardCell0 { 2280, 480, 750, 750, true, 4 };

    // Tray slot i stands in tray column i / 5 and tray row i % 5.
    constexpr Twips TraySlotSize = 750;
    // Three columns on each side of the board. The left tray ends at 1440 + 750 = 2190, before the
    // board's left edge at 2280, and the board ends at 2280 + 4500 = 6780, before the right tray
    // at 6960. Columns are 720 apart while a slot is 750 wide, so neighbours overlap by 30 twips.
    constexpr Twips TrayColumnLeft[6] = { 0, 720, 1440, 6960, 7680, 8400 };
    // These tops hold until Load: BuildBoard then moves slots 1 to 29 level with their cells,
    // which are 750 apart. Slot 7, in row 2, goes from 1920 to 480 + 2 × 750 = 1980.
    constexpr Twips TrayRowTop[5] = { 480, 1200, 1920, 2640, 3360 };
    // Six columns of five rows, matching the two arrays above. The form's code has its own loops
    // from 0 to 29 over the slots, so the number cannot change here alone.
    constexpr qint16 TraySlots = 30;
    // The other controls take 0 to 5, the slots 6 to 35, and the work lists go on from 36. Another
    // slot or control in between means renumbering what follows.
    constexpr qint16 FirstTraySlotTabIndex = 6;

    constexpr Arrangement TextPanel { 1200, 4440, 6735, 1815, true, 0 };
    constexpr Arrangement HiddenText { 2880, 5640, 6735, 1815, false, 1 };
    // BuildBoard deals through these hidden lists: list 0 is the pool of piece numbers still to be
    // drawn, and list 1 takes them in the order drawn, so that its line j names the piece of tray
    // slot j.
    constexpr Arrangement WorkLists[3] = {
        { 8280, 4200, 975, 345, false, 36 },
        { 8280, 4680, 975, 345, false, 37 },
        { 8280, 5160, 975, 345, false, 38 },
    };

    // Stands in Text1(0) from the start until the solved puzzle's message replaces it or the clear
    // button empties the box; a new deal does not bring it back.
    const char16_t *const Description =
        u"Съвременните редактори неизменно използват функцията \"Drag and Drop\"  (буквално "
        u"„влачи и пусни”). Чрез нея предварително маркиран обект, посредством влачене се "
        u"премества в желана позиция.\r\n"
        u"Пъзел е вид игра, в която множество части трябва да бъдат правилно подредени, така че да "
        u"образуват предварително известно изображение. В компютъризирана версия всяка част на "
        u"изображението се влачи до правилното място.\r\n"
        u"Тема на проекта: ИТ - Drag and Drop, пъзел.\r\n"
        u"Проектът да дава възможност за автоматична начална промяна местоположението на отделните "
        u"части.\r\n"
        u"В примерния проект е използвана репродукция на \"Нощна стража\". В централната част са "
        u"поставени един до друг множество празни правоъгълници. От двете страни, в малки "
        u"правоъгълници, са наредени различните части на репродукцията.\r\n"
        u"Всяка част може да бъде преместена чрез технологията Drag and Drop. Ако избраната част "
        u"не е поставена върху правилното място автоматично се връща в началната си позиция.\r\n"
        u"Конкретната репродукция е избрана заради тъмния си фон - оригиналът е престоял дълги "
        u"години в избено помещение. Тази особеност предопределя факта, че голяма област частите "
        u"си приличат, което от своя страна повишава трудността на пъзела.\r\n";

    // What screen readers call the controls; %1 stands for a picture box's tooltip, its number.
    const char16_t *const PictureName = u"Картина";
    const char16_t *const CellName = u"Клетка %1";
    const char16_t *const EmptyCell = u"празна";
    const char16_t *const FilledCell = u"попълнена";
    // The number is that of the piece dealt to the slot, not the slot's own index, since
    // BuildBoard sets the tooltip from the dealt piece; it changes with each deal.
    const char16_t *const PieceName = u"Парче %1";
    const char16_t *const TextPanelName = u"Текст";
    const char16_t *const HiddenTextName = u"Бележка";
    // Ends in a space because setupUi appends the list's index to it, where the picture boxes'
    // names take a tooltip through %1.
    const char16_t *const WorkListName = u"Работен списък ";

    // What a screen reader hears of the game as it is played; %1 stands for the carried piece's
    // number and %2 for the cell's.
    const char16_t *const PickUpAction = u"вземи";
    const char16_t *const DropAction = u"пусни";
    const char16_t *const PickedUp = u"Взето е парче %1";
    const char16_t *const PutBack = u"Парче %1 е върнато";
    const char16_t *const Accepted = u"Парче %1 е в клетка %2";
    const char16_t *const Refused = u"Парче %1 не е за клетка %2";
    const char16_t *const NewDeal = u"Нова подредба на парчетата";
    // The key H, wherever the layout puts a letter on it (Linux's KEY_H).
    constexpr quint32 WholePictureLinuxKey = 35;
    const char16_t *const WholePictureShown = u"Картината е показана";
    const char16_t *const WholePictureHidden = u"Картината е скрита";

    // A picture of the player's own: its transparent parts show over white.
    constexpr quint32 PlayersPictureBackground = 0x00FFFFFF;
    const char16_t *const ChooserTitle = u"Отваряне на картина";
    const char16_t *const PictureKind = u"Картини";
    const char16_t *const NewPicture = u"Нова картина: %1";
    const char16_t *const PictureRefused = u"Файлът „%1“ не става за пъзел: %2.";
    const char16_t *const PictureRefusedLine = u"'%1': %2";
    const char16_t *const NotAFile = u"„%1“ не е файл на този компютър.";
    const char16_t *const NotAFileLine = u"'%1': not a file of this computer";

    // Why a file gives no picture: in the player's words, and in the line's.
    struct FaultWords
    {
        formrt::PictureFault fault;
        // Worded to stand at %2 inside PictureRefused, after a colon and before that text's own
        // full stop, hence the small first letter and no stop here.
        const char16_t *message;
        const char16_t *line;
    };
    // pictureFault looks a fault up here, so a new PictureFault value needs an entry or its reason
    // comes out empty. The limits are written out in words, in both languages, and have to be
    // changed by hand together with the code that enforces them. The MissingReader texts have
    // placeholders of their own, which pictureFault fills.
    const FaultWords FaultTexts[] = {
        { formrt::PictureFault::Missing, u"няма такъв файл", u"no such file" },
        { formrt::PictureFault::LinkLoop, u"връзките към него водят в кръг",
            u"too many levels of links" },
        { formrt::PictureFault::NotPermitted, u"нямате право да го четете", u"permission denied" },
        { formrt::PictureFault::NotAFile,
            u"не е обикновен файл, а папка, устройство, канал или гнездо", u"not a regular file" },
        { formrt::PictureFault::TooLarge, u"по-голям е от 256 MiB", u"larger than 256 MiB" },
        { formrt::PictureFault::Empty, u"празен е", u"empty file" },
        { formrt::PictureFault::ReadFailed, u"не може да бъде прочетен", u"read error" },
        { formrt::PictureFault::Changed, u"промени се, докато се четеше",
            u"changed while it was read" },
        { formrt::PictureFault::UnknownFormat, u"не е картина в познат формат",
            u"not a picture in a known format" },
        { formrt::PictureFault::MissingReader, u"за формата %1 е нужен пакетът %2",
            u"%1 needs the package %2" },
        { formrt::PictureFault::TooManyPixels,
            u"картината е по-голяма от 64 мегапиксела или по-широка или по-висока от 32 767 точки",
            u"more than 64 megapixels, or a side over 32767 pixels" },
        { formrt::PictureFault::Damaged, u"картината е повредена или непълна",
            u"damaged or cut short" },
    };
    // The packages that hold the readers of the formats that Qt's own plugins leave out.
    struct ReaderPackage
    {
        // Compared as it stands with the missing format's name, so capitals matter; the name below
        // is the form shown to the player.
        const char *format;
        const char *name;
        const char16_t *package;
    };
    const ReaderPackage ReaderPackages[] = {
        { "webp", "WebP", u"qt6-image-formats-plugins" },
        { "tiff", "TIFF", u"qt6-image-formats-plugins" },
        { "svg", "SVG", u"qt6-svg-plugins (libqt6svg6)" },
    };

    // The figures repeat the design: 4500 / 15 = 300, 3750 / 15 = 250 and 750 / 15 = 50. They are
    // plain text and do not follow a change of SourcePicture.
    const char16_t *const HiddenNote = u"Пъзел от 30 части, 6 колони по 5 реда.\r\n"
                                       u"Картината е 300 на 250 точки.\r\n"
                                       u"Всяка част е 50 на 50 точки.";

    // Both the application's settings and the form take their font from here, which keeps the two
    // the same.
    QFont windowFont()
    {
        return QFont(QString::fromLatin1(FontFace), FontPoints, QFont::Normal, false);
    }

    void arrange(formrt::Control &control, const Arrangement &arrangement)
    {
        control.Move(arrangement.left, arrangement.top, arrangement.width, arrangement.height);
        control.SetVisible(arrangement.visible);
        control.SetTabIndex(arrangement.tabIndex);
    }

    // A text of the design as it stands in the program, without a copy: the texts live as long as
    // the program.
    QString designText(const char16_t *text)
    {
        // The cast relies on QChar being a single 16-bit unit like char16_t. The string points at
        // the text itself, so a buffer that goes away must not be passed in; changing the string,
        // or filling it with arg, makes a copy and leaves the text alone.
        return QString::fromRawData(reinterpret_cast<const QChar *>(text),
            static_cast<qsizetype>(std::char_traits<char16_t>::length(text)));
    }

    void designTextBox(formrt::TextBox &box, const Arrangement &arrangement, const char16_t *text)
    {
        arrange(box, arrangement);
        // Keeps the player from editing the text, while the form's code still replaces it through
        // SetText.
        box.SetLocked(true);
        box.SetText(designText(text));
    }

} // namespace

Mozaro::Mozaro(formrt::Form &form)
    : Picture1(form, { QStringLiteral("Picture1") }),
      Label1(form, QStringLiteral("Label1")),
      Command1(form, QStringLiteral("Command1")),
      Picture2(form, QStringLiteral("Picture2")),
      Picture3(form, QStringLiteral("Picture3")),
      Text1(form, QStringLiteral("Text1")),
      List2(form, QStringLiteral("List2"))
{
    // Runs once the members above are made, and before the constructor of the form's own class
    // binds its Load, Click and DragDrop handlers, so those handlers do not see the design being
    // set up.
    setupUi(form);
}

// Static, so that it can be had without a window. The values are matched by position, and several
// neighbours are plain strings, so a swap would still compile. One arg call fills both places of
// %1 in Usage, the first line and the man page's name.
formrt::ApplicationSettings Mozaro::applicationSettings()
{
    return { QString::fromLatin1(ProgramName), QString::fromLatin1(DisplayName),
        QString::fromLatin1(DesktopFileName), QString::fromLatin1(Version), QLocale::Bulgarian,
        windowFont(), { QString::fromLatin1(FontResource) },
        designText(Usage).arg(QString::fromLatin1(ProgramName)) };
}

// Made afresh on each call: WholePicture takes the key code from it once, when it is made, and the
// two texts each time the key is pressed.
Mozaro::WholePictureKey Mozaro::wholePictureKey()
{
    return { formrt::keyCodeOfLinuxKey(WholePictureLinuxKey), designText(WholePictureShown),
        designText(WholePictureHidden) };
}

// The size comes from SourcePicture, 4500 by 3750 twips or 300 by 250 pixels, so a player's
// picture is cut to the shape that the grid of 6 by 5 pieces expects. The texts go out with their
// placeholders unfilled, for the caller to fill.
Mozaro::PlayersPicture Mozaro::playersPicture()
{
    return { QSize(formrt::toPixels(SourcePicture.width), formrt::toPixels(SourcePicture.height)),
        formrt::ColorValue(PlayersPictureBackground), designText(ChooserTitle),
        designText(PictureKind), designText(NewPicture), designText(PictureRefused),
        designText(PictureRefusedLine), designText(NotAFile), designText(NotAFileLine) };
}

// Takes the first entry of FaultTexts for the fault. The format's name matters for MissingReader
// and is ignored for the other faults.
Mozaro::Reason Mozaro::pictureFault(formrt::PictureFault fault, const QByteArray &missingFormat)
{
    for (const FaultWords &words : FaultTexts) {
        if (words.fault != fault)
            continue;
        Reason reason { designText(words.message), designText(words.line) };
        if (fault == formrt::PictureFault::MissingReader) {
            // A format without an entry in ReaderPackages keeps its raw name and gets an empty
            // package name. With "tiff" the entry gives TIFF and qt6-image-formats-plugins.
            QString name = QString::fromLatin1(missingFormat);
            QString package;
            for (const ReaderPackage &reader : ReaderPackages) {
                if (missingFormat == reader.format) {
                    name = QString::fromLatin1(reader.name);
                    package = designText(reader.package);
                }
            }
            // Both values go into one arg call, which fills the places in a single pass, so a
            // percent sign within the format's name is not taken for a place to fill.
            reason.message = reason.message.arg(name, package);
            reason.line = reason.line.arg(name, package);
        }
        return reason;
    }
    // Reached for a fault that FaultTexts does not list: both texts are empty, and the caller has
    // to be ready for that.
    return {};
}

// Leaves the window as BuildBoard needs to find it at Load: the picture in place and loaded, cell
// 0, the 30 slots and the work lists made. Array elements are reached by index only after design
// has been called for them.
void Mozaro::setupUi(formrt::Form &form)
{
    form.SetCaption(designText(Caption));
    form.SetClientSize(ClientWidth, ClientHeight);
    form.SetBackColor(formrt::ColorValue(FormBackColor));
    form.SetFont(windowFont());
    form.SetIcon(formrt::loadIcon(QString::fromLatin1(IconResource)));
    // Six strings matched by position: the two action names, then the sentences for picking up,
    // putting back, accepting and refusing. A swap would compile and give screen readers the wrong
    // words.
    form.SetDragTexts({ designText(PickUpAction), designText(DropAction), designText(PickedUp),
        designText(PutBack), designText(Accepted), designText(Refused) });

    arrange(Picture1, SourcePicture);
    // Loaded although the box is hidden, since the pieces, the filled cells and the faint hints
    // are all taken from this picture. The usual size is decoded here; the double one is handed
    // over as a function, so its decoding waits until that is called.
    Picture1.SetPicture(formrt::Picture(formrt::decodeJpeg(QString::fromLatin1(PictureResource)),
        [] { return formrt::decodeJpeg(QString::fromLatin1(DoublePictureResource)); }));
    Picture1.SetAccessibleName(designText(PictureName));

    formrt::Label &title = Label1.design(0);
    arrange(title, TitleStrip);
    title.SetCaption(designText(TitleCaption));
    title.SetAlignment(formrt::Label::Alignment::Center);
    title.SetBackColor(formrt::ColorValue(TitleBackColor));

    formrt::CommandButton &clear = Command1.design(0);
    arrange(clear, ClearButton);
    clear.SetCaption(designText(ClearCaption));
    clear.SetBackColor(formrt::ColorValue(ClearBackColor));
    clear.SetClickedText(designText(NewDeal));

    // Cells 1 to 29 are missing from the design: BuildBoard loads them, and ResetBoard unloads
    // them before each new deal. What is set here is meant for them too.
    formrt::PictureBox &cell = Picture2.design(0);
    arrange(cell, BoardCell0);
    cell.SetAccessibleName(designText(CellName));
    cell.SetAccessibleDescription(designText(EmptyCell), designText(FilledCell));

    for (qint16 i = 0; i < TraySlots; ++i) {
        formrt::PictureBox &slot = Picture3.design(i);
        // Slot 17, for instance, is in column 17 / 5 = 3 and row 17 % 5 = 2, so it stands at left
        // 6960 and top 1920 with tab index 6 + 17 = 23.
        arrange(slot,
            { TrayColumnLeft[i / 5], TrayRowTop[i % 5], TraySlotSize, TraySlotSize, true,
                static_cast<qint16>(FirstTraySlotTabIndex + i) });
        // The form's code has no handler that starts a drag; it handles the drop on a cell, so
        // without this setting the pieces could not be picked up.
        slot.SetDragAutomatic(true);
        slot.SetAccessibleName(designText(PieceName));
    }

    designTextBox(Text1.design(0), TextPanel, Description);
    Text1(0).SetAccessibleName(designText(TextPanelName));
    designTextBox(Text1.design(1), HiddenText, HiddenNote);
    Text1(1).SetAccessibleName(designText(HiddenTextName));

    for (qint16 i = 0; i < 3; ++i) {
        arrange(List2.design(i), WorkLists[i]);
        List2(i).SetAccessibleName(designText(WorkListName) + QString::number(i));
    }
}

} // namespace Ui
