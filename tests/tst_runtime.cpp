// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "runtime/command_button.h"
#include "runtime/control_array.h"
#include "runtime/error_report.h"
#include "runtime/form.h"
#include "runtime/held_output.h"
#include "runtime/icon_decoder.h"
#include "runtime/jpeg_decoder.h"
#include "runtime/list_box.h"
#include "runtime/picture_box.h"
#include "runtime/runtime_error.h"
#include "runtime/text_box.h"

#include <QAccessible>
#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using formrt::Omitted;
using formrt::RuntimeError;
using formrt::Twips;

namespace {

// Something done to a form's array of picture boxes.
using ArrayOperation = std::function<void(formrt::ControlArray<formrt::PictureBox> &)>;

} // namespace

Q_DECLARE_METATYPE(RuntimeError::Kind)
Q_DECLARE_METATYPE(ArrayOperation)

namespace {

// A form with one designed picture box array, a list box and a text box, as small as the
// runtime's promises can be shown on.
struct SmallForm : formrt::Form
{
    SmallForm()
        : Boxes(*this, QStringLiteral("Boxes")),
          Items(*this, QStringLiteral("Items")),
          Notes(*this, QStringLiteral("Notes"))
    {
        SetClientSize(3000, 3000);
        formrt::PictureBox &box = Boxes.design(0);
        box.Move(150, 300, 750, 750);
        box.SetTag(QStringLiteral("model"));
        box.SetToolTipText(QStringLiteral("tip"));
        box.SetDragAutomatic(true);
        Items.design(0);
        Notes.design(0);
    }

    formrt::ControlArray<formrt::PictureBox> Boxes;
    formrt::ControlArray<formrt::ListBox> Items;
    formrt::ControlArray<formrt::TextBox> Notes;
};

// A form with an array of command buttons.
struct ButtonForm : formrt::Form
{
    ButtonForm() : Buttons(*this, QStringLiteral("Buttons"))
    {
        SetClientSize(3000, 3000);
        Buttons.design(0).Move(0, 0, 900, 450);
    }

    formrt::ControlArray<formrt::CommandButton> Buttons;
};

// Counts the events that show a widget's life on the screen: hidden, moved, painted, and given
// a new tooltip (which a screen reader hears as a new name).
class ScreenEvents : public QObject
{
public:
    explicit ScreenEvents(QWidget *widget) { widget->installEventFilter(this); }

    int hides = 0;
    int moves = 0;
    int paints = 0;
    int toolTips = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        hides += event->type() == QEvent::Hide;
        moves += event->type() == QEvent::Move;
        paints += event->type() == QEvent::Paint;
        toolTips += event->type() == QEvent::ToolTipChange;
        return false;
    }
};

// What a widget shows on the screen now, read from the window's backing store, which the
// offscreen platform keeps as its screen; and what it shows once painted afresh.
QImage onScreen(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const QRect place(widget->mapTo(window, QPoint()), widget->size());
    return window->screen()
        ->grabWindow(window->winId(), place.x(), place.y(), place.width(), place.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage paintedAfresh(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A 100 × 80 picture whose every pixel tells its own position: red = x, green = y.
formrt::Picture positionPicture()
{
    QImage image(100, 80, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    }
    return formrt::Picture(image);
}

// The kind of error that an operation raises, or none.
std::optional<RuntimeError::Kind> errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const RuntimeError &error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

namespace formrt {

// How a failed comparison shows what errorOf found (QTest finds it by the kind's namespace).
char *toString(const std::optional<RuntimeError::Kind> &kind)
{
    return kind ? QTest::toString(*kind) : qstrdup("no error");
}

} // namespace formrt

class tst_Runtime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldStandardErrorDropsOnlyTheGivenLines();
    void init() { form = std::make_unique<SmallForm>(); }
    void cleanup() { form.reset(); }

    void lengthsReadBackAsWritten();
    void windowOpensOnTheScreen_data();
    void windowOpensOnTheScreen();
    void windowStaysItsSize();
    void loadCopiesElementZero();
    void controlArrayErrors_data();
    void controlArrayErrors();
    void unloadTakesThePaintingAlong();
    void loadAfterUnloadIsANewElement();
    void widgetWaitsForTheHandlerToEnd_data();
    void widgetWaitsForTheHandlerToEnd();
    void handlerErrorHidesWhatItUnloadedFirst();
    void paintPictureCopiesUnscaled();
    void paintPictureIsCutOffAtTheDrawingArea();
    void paintingOverAPieceLeavesThePictureAlone();
    void paintPictureKeepsTransparency();
    void jpegDecodesAsQtDoes();
    void iconReadsAsQtDoes();
    void paintingSurvivesShowingAndRepaints();
    void clsRemovesAllPainting();
    void frameIsTheClassicSunkenPanel();
    void listKeepsInsertionOrder();
    void listPositionErrors();
    void textIsReturnedExactly();
    void listAndTextHaveNoViewUntilShown();
    void dispatchReportsAndKeepsEffects();
    void handlerUnloadsItsOwnControl();
    void buttonShowsItsPressWithTheNextFrame_data();
    void buttonShowsItsPressWithTheNextFrame();
    void tabOrderHoldsWithoutALoadHandler();

private:
    std::unique_ptr<SmallForm> form;
};

void tst_Runtime::windowOpensOnTheScreen_data()
{
    // In pixels: the screen's free area, and how much wider and higher the window is.
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<int>("extraHeight");
    QTest::newRow("smaller than the screen: centred") << -300 << -200;
    QTest::newRow("wider than the screen") << 200 << -200;
    QTest::newRow("higher than the screen") << -300 << 100;
    QTest::newRow("larger both ways") << 200 << 100;
}

void tst_Runtime::windowOpensOnTheScreen()
{
    QFETCH(int, extraWidth);
    QFETCH(int, extraHeight);
    const QRect available = form->window()->screen()->availableGeometry();
    const QSize size = available.size() + QSize(extraWidth, extraHeight);
    form->SetClientSize(formrt::toTwips(size.width()), formrt::toTwips(size.height()));
    form->Show();
    const QRect frame = form->window()->frameGeometry();
    QVERIFY2(frame.left() >= available.left() && frame.top() >= available.top(),
        qPrintable(QStringLiteral("frame at %1, %2").arg(frame.left()).arg(frame.top())));
    // Each way it fits, the window is centred.
    const QPoint offCentre = form->window()->geometry().center() - available.center();
    const QString off =
        QStringLiteral("off the centre by %1, %2").arg(offCentre.x()).arg(offCentre.y());
    if (extraWidth < 0)
        QVERIFY2(std::abs(offCentre.x()) <= 1, qPrintable(off));
    if (extraHeight < 0)
        QVERIFY2(std::abs(offCentre.y()) <= 1, qPrintable(off));
}

void tst_Runtime::windowStaysItsSize()
{
    form->SetClientSize(3000, 2000);
    form->Show();
    QWidget *window = form->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect before = window->geometry();
    // Asked to fill the screen, as a window manager's menu or a key of the desktop would, the
    // window stays as it was; it can still be minimised.
    for (const Qt::WindowState state : { Qt::WindowFullScreen, Qt::WindowMaximized }) {
        window->windowHandle()->setWindowState(state);
        QCoreApplication::processEvents();
        QCOMPARE(window->windowState(), Qt::WindowNoState);
        QCOMPARE(window->geometry(), before);
    }
    window->showMinimized();
    QCOMPARE(window->windowState(), Qt::WindowMinimized);
}

void tst_Runtime::lengthsReadBackAsWritten()
{
    formrt::PictureBox &box = form->Boxes(0);
    box.SetLeft(4502.5f);
    box.SetTop(0.1f);
    box.SetWidth(-30.0f);
    box.SetHeight(1e30f);
    QCOMPARE(box.Left(), 4502.5f);
    QCOMPARE(box.Top(), 0.1f);
    QCOMPARE(box.Width(), -30.0f);
    QCOMPARE(box.Height(), 1e30f);
    box.Move(2280, 480, 750, 750);
    QCOMPARE(box.widget()->geometry(), QRect(152, 32, 50, 50));
    // The widget stands on the nearest pixel, a tie going to the even one.
    for (const auto &[twips, pixels] : std::initializer_list<std::pair<Twips, int>> {
             { 4502.5f, 300 }, // 300.17
             { 4508.0f, 301 }, // 300.53 rounds up
             { 4507.5f, 300 }, // 300.5, a tie
             { 4522.5f, 302 }, // 301.5, a tie
             { -23.0f, -2 }, // -1.53
         }) {
        box.SetLeft(twips);
        QCOMPARE(box.widget()->x(), pixels);
    }
}

void tst_Runtime::loadCopiesElementZero()
{
    form->Boxes(0).PaintPicture(positionPicture(), 0, 0);
    form->Boxes.Load(7);
    formrt::PictureBox &copy = form->Boxes(7);
    QCOMPARE(copy.Index(), qint16(7));
    QCOMPARE(copy.codeName(), QStringLiteral("Boxes(7)"));
    QCOMPARE(copy.Left(), 150.0f);
    QCOMPARE(copy.Top(), 300.0f);
    QCOMPARE(copy.Width(), 750.0f);
    QCOMPARE(copy.Height(), 750.0f);
    QCOMPARE(copy.Tag(), QStringLiteral("model"));
    QCOMPARE(copy.ToolTipText(), QStringLiteral("tip"));
    QVERIFY(copy.DragAutomatic());
    QVERIFY(!copy.Visible());
    QVERIFY(copy.widget()->isHidden());
    // Nothing of element 0's painting comes along.
    QCOMPARE(copy.canvas().size(), QSize(46, 46));
    QCOMPARE(copy.canvas().pixel(10, 10), 0u);
}

void tst_Runtime::controlArrayErrors_data()
{
    using Boxes = formrt::ControlArray<formrt::PictureBox>;
    QTest::addColumn<ArrayOperation>("operation");
    QTest::addColumn<RuntimeError::Kind>("kind");

    QTest::newRow("loading an element that exists")
        << ArrayOperation([](Boxes &boxes) { boxes.Load(0); }) << RuntimeError::Kind::ElementExists;
    QTest::newRow("using an element never loaded")
        << ArrayOperation([](Boxes &boxes) { boxes(3).SetVisible(true); })
        << RuntimeError::Kind::NoSuchElement;
    QTest::newRow("unloading an element never loaded") << ArrayOperation(
        [](Boxes &boxes) { boxes.Unload(3); }) << RuntimeError::Kind::NoSuchElement;
    QTest::newRow("unloading a designed element") << ArrayOperation(
        [](Boxes &boxes) { boxes.Unload(0); }) << RuntimeError::Kind::DesignedElement;
    QTest::newRow("using an element after its unload") << ArrayOperation([](Boxes &boxes) {
        boxes.Load(3);
        boxes.Unload(3);
        boxes(3).Tag();
    }) << RuntimeError::Kind::NoSuchElement;
    QTest::newRow("loading the lowest 16-bit index, then again") << ArrayOperation(
        [](Boxes &boxes) {
            boxes.Load(-32768);
            boxes.Load(-32768);
        }) << RuntimeError::Kind::ElementExists;
}

void tst_Runtime::controlArrayErrors()
{
    QFETCH(ArrayOperation, operation);
    QFETCH(RuntimeError::Kind, kind);
    auto &boxes = form->Boxes;
    QCOMPARE(errorOf([&] { operation(boxes); }), kind);
    // The array is still whole and usable.
    QCOMPARE(boxes(0).Tag(), QStringLiteral("model"));
    boxes.Load(1);
    QVERIFY(boxes.exists(1));
}

void tst_Runtime::unloadTakesThePaintingAlong()
{
    form->Boxes.Load(1);
    form->Boxes(1).PaintPicture(positionPicture(), 0, 0);
    QVERIFY(form->Boxes(1).canvas().pixel(5, 5) != 0u);
    form->Boxes.Unload(1);
    QVERIFY(!form->Boxes.exists(1));
    form->Boxes.Load(1);
    QCOMPARE(form->Boxes(1).canvas().pixel(5, 5), 0u);
}

void tst_Runtime::loadAfterUnloadIsANewElement()
{
    // An element changed every way, then unloaded: while it is gone the window does not know
    // it, and loaded again it is a hidden copy of element 0 as element 0 is now.
    form->Show();
    form->Boxes.Load(3);
    formrt::PictureBox &old = form->Boxes(3);
    old.PaintPicture(positionPicture(), 0, 0);
    old.SetPicture(positionPicture());
    old.SetBackColor(Qt::green);
    old.SetTag(QStringLiteral("old"));
    old.SetToolTipText(QStringLiteral("old tip"));
    old.SetVisible(true);
    const QWidget *oldWidget = old.widget();
    const QPoint inside = oldWidget->geometry().center();
    form->Boxes.Unload(3);
    QVERIFY(!form->Boxes.exists(3));
    const formrt::Control *under = form->controlOf(form->window()->childAt(inside));
    QVERIFY(!under || under->widget() != oldWidget);
    QCOMPARE(form->controlOf(oldWidget), nullptr);
    QCOMPARE(form->tabOrder().size(), std::size_t(3));

    form->Boxes(0).SetTag(QStringLiteral("new model"));
    form->Boxes.Load(3);
    const formrt::PictureBox &copy = form->Boxes(3);
    QCOMPARE(copy.Tag(), QStringLiteral("new model"));
    QCOMPARE(copy.ToolTipText(), QStringLiteral("tip"));
    QVERIFY(copy.Picture().isNull());
    QVERIFY(!copy.Visible());
    QVERIFY(copy.widget()->isHidden());
    QCOMPARE(copy.BackColor(), form->Boxes(0).BackColor());
    QCOMPARE(copy.canvas().pixel(5, 5), 0u);
    QCOMPARE(form->controlOf(copy.widget()), &copy);
    const std::vector<formrt::Control *> order = form->tabOrder();
    QCOMPARE(std::count(order.begin(), order.end(), &copy), 1);
}

void tst_Runtime::widgetWaitsForTheHandlerToEnd_data()
{
    // Element 3 stands shown at 1500, 300 twips (100, 20 pixels); element 0 stands at 150, 300.
    // A handler unloads element 3 and then does what a row says.
    QTest::addColumn<bool>("painted");
    QTest::addColumn<ArrayOperation>("afterUnload");
    QTest::addColumn<int>("hides");
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("repainted");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QRect>("geometry");

    const ArrayOperation loadAndShowInPlace = [](formrt::ControlArray<formrt::PictureBox> &boxes) {
        boxes.Load(3);
        boxes(3).SetLeft(1500);
        boxes(3).SetVisible(true);
    };
    const QRect inPlace(100, 20, 50, 50);
    QTest::newRow("loaded again and shown where it stood: never hidden, moved or repainted")
        << false << loadAndShowInPlace << 0 << 0 << false << true << inPlace;
    QTest::newRow("painted, loaded again and shown where it stood: repainted blank, not hidden")
        << true << loadAndShowInPlace << 0 << 0 << true << true << inPlace;
    QTest::newRow("loaded again with a tooltip of its own: only the tooltip changes")
        << false << ArrayOperation([](formrt::ControlArray<formrt::PictureBox> &boxes) {
               boxes.Load(3);
               boxes(3).SetToolTipText(QStringLiteral("own tip"));
               boxes(3).SetLeft(1500);
               boxes(3).SetVisible(true);
           })
        << 0 << 0 << false << true << inPlace;
    QTest::newRow("loaded again as a copy of a model with a picture: repainted with it")
        << false << ArrayOperation([](formrt::ControlArray<formrt::PictureBox> &boxes) {
               boxes(0).SetPicture(positionPicture());
               boxes.Load(3);
               boxes(3).SetLeft(1500);
               boxes(3).SetVisible(true);
           })
        << 0 << 0 << true << true << inPlace;
    QTest::newRow("loaded again and shown elsewhere: moved there, never hidden")
        << false << ArrayOperation([](formrt::ControlArray<formrt::PictureBox> &boxes) {
               boxes.Load(3);
               boxes(3).Move(1500, 1500, 750, 750);
               boxes(3).SetVisible(true);
           })
        << 0 << 1 << true << true << QRect(100, 100, 50, 50);
    QTest::newRow("loaded again and left hidden: hidden as the handler ends")
        << true
        << ArrayOperation([](formrt::ControlArray<formrt::PictureBox> &boxes) { boxes.Load(3); })
        << 1 << 0 << false << false << QRect(10, 20, 50, 50);
    QTest::newRow("not loaded again: hidden as the handler ends")
        << true << ArrayOperation([](formrt::ControlArray<formrt::PictureBox> &) {}) << 1 << 0
        << false << false << inPlace;
}

void tst_Runtime::widgetWaitsForTheHandlerToEnd()
{
    // While a handler runs, an element that it unloads is gone for the form at once; its widget
    // only waits on the screen for the handler to end, and then is hidden, or stays, moves and
    // repaints as the element loaded again at its index is. The window then shows what it
    // would show painted afresh.
    QFETCH(bool, painted);
    QFETCH(ArrayOperation, afterUnload);
    form->Boxes.Load(3);
    form->Boxes(3).SetLeft(1500);
    form->Boxes(3).SetVisible(true);
    if (painted)
        form->Boxes(3).PaintPicture(positionPicture(), 0, 0);
    QWidget *widget = form->Boxes(3).widget();
    QWidget *window = form->window();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::sendPostedEvents();
    const ScreenEvents events(widget);

    // What the handler finds of the element once it is unloaded: its widget, which may still
    // stand, belongs to no control, a drop on its place does not find it, and it is in neither
    // the array nor the tab order.
    QStringList foundInside;
    form->dispatch(QStringLiteral("handler"), [&] {
        const QPoint inside = widget->geometry().center();
        const formrt::Control *element = &form->Boxes(3);
        form->Boxes.Unload(3);
        if (form->Boxes.exists(3))
            foundInside << QStringLiteral("in the array");
        if (form->controlOf(widget) || form->controlOf(window->childAt(inside)) == element)
            foundInside << QStringLiteral("in the registry");
        if (errorOf([&] { form->Boxes(3).Tag(); }) != RuntimeError::Kind::NoSuchElement)
            foundInside << QStringLiteral("usable");
        const std::vector<formrt::Control *> order = form->tabOrder();
        if (std::any_of(order.begin(), order.end(),
                [&](const formrt::Control *control) { return control->widget() == widget; }))
            foundInside << QStringLiteral("in the tab order");
        afterUnload(form->Boxes);
    });
    QCOMPARE(foundInside, QStringList());
    QCoreApplication::sendPostedEvents();

    QFETCH(int, hides);
    QFETCH(int, moves);
    QFETCH(bool, repainted);
    QFETCH(bool, shown);
    QFETCH(QRect, geometry);
    QCOMPARE(events.hides, hides);
    QCOMPARE(events.moves, moves);
    QCOMPARE(events.paints > 0, repainted);
    QCOMPARE(widget->isVisible(), shown);
    QCOMPARE(widget->geometry(), geometry);
    // The tooltip that the element was loaded with was the one it had: the widget hears of a
    // new one only when the element has one.
    if (form->Boxes.exists(3)) {
        QCOMPARE(form->Boxes(3).Visible(), shown);
        QCOMPARE(widget->toolTip(), form->Boxes(3).ToolTipText());
        QCOMPARE(events.toolTips, widget->toolTip() == QStringLiteral("tip") ? 0 : 1);
    }
    QCOMPARE(onScreen(window), paintedAfresh(window));
}

void tst_Runtime::handlerErrorHidesWhatItUnloadedFirst()
{
    // A report runs an event loop of its own, its message box's: the window then already shows
    // the element gone, even while an outer handler still runs. And an element that has the
    // focus leaves with it at once.
    form->Boxes.Load(3);
    form->Boxes(3).SetLeft(1500);
    form->Boxes(3).SetVisible(true);
    form->Boxes.Load(4);
    form->Boxes(4).SetLeft(1500);
    form->Boxes(4).SetTop(1500);
    form->Boxes(4).SetVisible(true);
    QWidget *unfocused = form->Boxes(3).widget();
    QWidget *focused = form->Boxes(4).widget();
    form->Show();
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    focused->setFocus(Qt::TabFocusReason);
    QVERIFY(focused->hasFocus());

    bool focusedHiddenAtOnce = false;
    bool hiddenWhenReported = false;
    const formrt::ErrorReporter previous = formrt::setErrorReporter(
        [&](const QString &, const QString &) { hiddenWhenReported = unfocused->isHidden(); });
    form->dispatch(QStringLiteral("handler"), [&] {
        form->Boxes.Unload(4);
        focusedHiddenAtOnce = focused->isHidden() && !focused->hasFocus();
        form->Boxes.Unload(3);
        // The error ends a handler that this one runs, and is reported while this one runs.
        form->dispatch(QStringLiteral("inner"), [&] { form->Boxes(3).Tag(); });
    });
    formrt::setErrorReporter(previous);
    QVERIFY(focusedHiddenAtOnce);
    QVERIFY(hiddenWhenReported);
}

void tst_Runtime::paintPictureCopiesUnscaled()
{
    // The rectangle at (30, 20) pixels of the picture, 10 × 8 pixels, lands at the top left
    // corner of the drawing area, one pixel for one.
    formrt::PictureBox &box = form->Boxes(0);
    box.PaintPicture(positionPicture(), 0, 0, Omitted, Omitted, 450, 300, 150, 120);
    const QImage &canvas = box.canvas();
    QCOMPARE(canvas.pixel(0, 0), qRgb(30, 20, 7));
    QCOMPARE(canvas.pixel(9, 7), qRgb(39, 27, 7));
    QCOMPARE(canvas.pixel(10, 7), 0u);
    QCOMPARE(canvas.pixel(9, 8), 0u);
    // A rectangle beyond the picture's edge paints only what lies on the picture, and one
    // wholly outside it paints nothing.
    box.Cls();
    box.PaintPicture(positionPicture(), 0, 0, Omitted, Omitted, 1455, 1125, 150, 150);
    QCOMPARE(box.canvas().pixel(0, 0), qRgb(97, 75, 7));
    QCOMPARE(box.canvas().pixel(2, 4), qRgb(99, 79, 7));
    QCOMPARE(box.canvas().pixel(3, 0), 0u);
    QCOMPARE(box.canvas().pixel(0, 5), 0u);
    box.Cls();
    box.PaintPicture(positionPicture(), 0, 0, Omitted, Omitted, 3000, 0, 150, 150);
    QCOMPARE(box.canvas().pixel(0, 0), 0u);
    // A destination size may be given only as the source's: the copy never stretches.
    box.PaintPicture(positionPicture(), 0, 0, 150, 120, 450, 300, 150, 120);
    QCOMPARE(box.canvas().pixel(9, 7), qRgb(39, 27, 7));
    box.Cls();
    for (const auto &[width, height] :
        std::initializer_list<std::pair<Twips, Twips>> { { 300, 120 }, { 150, 60 } }) {
        QCOMPARE(errorOf([&] {
            box.PaintPicture(positionPicture(), 0, 0, width, height, 450, 300, 150, 120);
        }),
            RuntimeError::Kind::InvalidArgument);
        QCOMPARE(box.canvas().pixel(0, 0), 0u);
    }
}

void tst_Runtime::jpegDecodesAsQtDoes()
{
    // The linked decoder gives Qt's own reader's pixels for the puzzle picture; what is no JPEG
    // gives a null image, and data that breaks off gives what Qt's reader makes of it.
    const QImage decoded = formrt::decodeJpeg(QStringLiteral(":/picture.jpg"));
    QCOMPARE(decoded.format(), QImage::Format_RGB32);
    QCOMPARE(decoded, puzzlePicture());
    QVERIFY(formrt::decodeJpeg(QStringLiteral(":/no-such-picture.jpg")).isNull());
    QVERIFY(formrt::decodeJpeg(QStringLiteral(":/mozaro.ico")).isNull());
    QFile whole(QStringLiteral(":/picture.jpg"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QTemporaryFile cut;
    QVERIFY(cut.open());
    cut.write(whole.read(4000));
    cut.close();
    QCOMPARE(formrt::decodeJpeg(cut.fileName()).size(), QImage(cut.fileName()).size());
}

void tst_Runtime::iconReadsAsQtDoes()
{
    // The window's icon, 8 bits to the pixel with a mask, has the pixels and the transparency
    // that Qt's icon reader finds; a file of another kind is left to Qt's reader.
    const QIcon icon = formrt::loadIcon(QStringLiteral(":/mozaro.ico"));
    QCOMPARE(icon.availableSizes(), QList<QSize> { QSize(32, 32) });
    const QImage ours = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage qts =
        QImage(QStringLiteral(":/mozaro.ico")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(ours, qts);
    QCOMPARE(qAlpha(ours.pixel(0, 0)), 0);
    const QIcon other = formrt::loadIcon(QStringLiteral(":/picture.jpg"));
    QCOMPARE(other.availableSizes(), QList<QSize> { QSize(300, 250) });
}

void tst_Runtime::paintPictureKeepsTransparency()
{
    // A picture transparent on its left half and red on its right, painted over the whole
    // drawing area: the box's background shows through the transparent half.
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 50; ++y) {
        for (int x = 25; x < 50; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    }
    formrt::PictureBox &box = form->Boxes(0);
    box.PaintPicture(formrt::Picture(image), 0, 0, Omitted, Omitted, 0, 0, 750, 750);
    form->Show();
    const QImage shown = renderedDrawingArea(box);
    const QColor background = box.widget()->palette().color(QPalette::Button);
    QCOMPARE(QColor(shown.pixel(0, 0)), background);
    QCOMPARE(QColor(shown.pixel(24, 45)), background);
    QCOMPARE(QColor(shown.pixel(25, 0)), QColor(255, 0, 0));
    QCOMPARE(QColor(shown.pixel(45, 45)), QColor(255, 0, 0));
}

void tst_Runtime::paintPictureIsCutOffAtTheDrawingArea()
{
    // A 50 × 50 pixel piece in a 750-twip box: the frame leaves 46 × 46 pixels to draw in, and
    // the piece's right and bottom edges are cut off there.
    formrt::PictureBox &box = form->Boxes(0);
    box.PaintPicture(positionPicture(), 0, 0, Omitted, Omitted, 750, 0, 750, 750);
    const QImage &canvas = box.canvas();
    QCOMPARE(canvas.size(), QSize(46, 46));
    QCOMPARE(canvas.pixel(0, 0), qRgb(50, 0, 7));
    QCOMPARE(canvas.pixel(45, 45), qRgb(95, 45, 7));
    // Painted over at 20, 30 pixels, the new piece covers the old one from there and is cut
    // off at the right and bottom edges.
    box.PaintPicture(positionPicture(), 300, 450, Omitted, Omitted, 0, 150, 750, 750);
    const QImage over = box.canvas();
    QCOMPARE(over.pixel(19, 29), qRgb(69, 29, 7));
    QCOMPARE(over.pixel(20, 30), qRgb(0, 10, 7));
    QCOMPARE(over.pixel(45, 45), qRgb(25, 25, 7));
    QCOMPARE(over.pixel(45, 29), qRgb(95, 29, 7));
    box.PaintPicture(positionPicture(), 0, 0, Omitted, Omitted, 750, 0, 750, 750);
    form->Show();
    const QImage shown = renderedDrawingArea(box);
    QCOMPARE(shown.size(), QSize(46, 46));
    QCOMPARE(shown.pixel(45, 45), qRgb(95, 45, 7));
    // The frame around the drawing area is not painted over.
    const QImage whole = box.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(whole.pixel(2, 2), qRgb(50, 0, 7));
    QVERIFY(whole.pixel(0, 0) != qRgb(50, 0, 7));
    QVERIFY(whole.pixel(49, 49) != qRgb(97, 47, 7));
}

void tst_Runtime::paintingOverAPieceLeavesThePictureAlone()
{
    // Two boxes show the same piece of one picture; one of them is painted over in part, from
    // the same picture, and then wholly from another one. The picture and the other box keep
    // their pixels all along.
    form->Boxes.Load(1);
    form->Boxes.Load(2);
    const formrt::Picture picture = positionPicture();
    const QImage before = picture.image().copy();
    formrt::PictureBox &painted = form->Boxes(0);
    formrt::PictureBox &other = form->Boxes(1);
    painted.PaintPicture(picture, 0, 0, Omitted, Omitted, 750, 0, 750, 750);
    other.PaintPicture(picture, 0, 0, Omitted, Omitted, 750, 0, 750, 750);
    painted.PaintPicture(picture, 300, 450, Omitted, Omitted, 0, 150, 750, 750);
    QCOMPARE(painted.canvas().pixel(20, 30), qRgb(0, 10, 7));
    QCOMPARE(other.canvas().pixel(20, 30), qRgb(70, 30, 7));
    QImage plain(60, 60, QImage::Format_RGB32);
    plain.fill(qRgb(1, 2, 3));
    painted.PaintPicture(formrt::Picture(plain), 0, 0);
    QCOMPARE(painted.canvas().pixel(20, 30), qRgb(1, 2, 3));
    QCOMPARE(other.canvas().pixel(20, 30), qRgb(70, 30, 7));
    QCOMPARE(picture.image(), before);
    // A box keeps what it shows when the picture it came from is gone.
    formrt::PictureBox &kept = form->Boxes(2);
    kept.PaintPicture(positionPicture(), 0, 0, Omitted, Omitted, 750, 0, 750, 750);
    QCOMPARE(kept.canvas().pixel(45, 45), qRgb(95, 45, 7));
}

void tst_Runtime::paintingSurvivesShowingAndRepaints()
{
    formrt::PictureBox &box = form->Boxes(0);
    box.PaintPicture(positionPicture(), 0, 0, Omitted, Omitted, 150, 150, 300, 300);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    box.widget()->repaint();
    form->window()->hide();
    form->window()->show();
    QCOMPARE(renderedDrawingArea(box).pixel(3, 4), qRgb(13, 14, 7));
}

void tst_Runtime::clsRemovesAllPainting()
{
    formrt::PictureBox &box = form->Boxes(0);
    const QImage before = renderedDrawingArea(box);
    box.PaintPicture(positionPicture(), 0, 0);
    QVERIFY(renderedDrawingArea(box) != before);
    box.Cls();
    QCOMPARE(renderedDrawingArea(box), before);
    QCOMPARE(box.canvas().pixel(0, 0), 0u);
}

void tst_Runtime::frameIsTheClassicSunkenPanel()
{
    // The box draws its own frame; it must look like the style's sunken panel around an empty
    // drawing area of the button-face colour.
    formrt::PictureBox &box = form->Boxes(0);
    QFrame reference(form->window());
    reference.setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    reference.setBackgroundRole(QPalette::Button);
    reference.setAutoFillBackground(true);
    form->Show();
    for (const QSize size : { QSize(50, 50), QSize(7, 31), QSize(5, 5), QSize(120, 4), QSize(4, 10),
             QSize(3, 3), QSize(2, 9), QSize(1, 1) }) {
        box.Move(0, 0, formrt::toTwips(size.width()), formrt::toTwips(size.height()));
        reference.resize(size);
        const QImage drawn = box.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(drawn == expected,
            qPrintable(QStringLiteral("%1 × %2 pixels").arg(size.width()).arg(size.height())));
    }
}

void tst_Runtime::listKeepsInsertionOrder()
{
    formrt::ListBox &list = form->Items(0);
    for (const char *item : { "b", "a", "c", "a" })
        list.AddItem(QString::fromLatin1(item));
    QCOMPARE(list.ListCount(), qint16(4));
    list.RemoveItem(1);
    QCOMPARE(list.List(0), QStringLiteral("b"));
    QCOMPARE(list.List(1), QStringLiteral("c"));
    QCOMPARE(list.List(2), QStringLiteral("a"));
    // A box off the screen only keeps its items; shown, its view has them in the same order
    // and follows every change.
    form->Show();
    const auto *view = qobject_cast<const QListWidget *>(list.widget());
    QVERIFY(view);
    QCOMPARE(view->count(), 3);
    QCOMPARE(view->item(1)->text(), QStringLiteral("c"));
    list.RemoveItem(0);
    list.AddItem(QStringLiteral("d"));
    QCOMPARE(view->count(), 3);
    QCOMPARE(view->item(0)->text(), QStringLiteral("c"));
    QCOMPARE(view->item(2)->text(), QStringLiteral("d"));
    list.RemoveItem(1);
    QCOMPARE(view->count(), 2);
    QCOMPARE(view->item(0)->text(), QStringLiteral("c"));
    QCOMPARE(view->item(1)->text(), QStringLiteral("d"));
    list.Clear();
    QCOMPARE(list.ListCount(), qint16(0));
    QCOMPARE(view->count(), 0);
}

void tst_Runtime::listPositionErrors()
{
    formrt::ListBox &list = form->Items(0);
    list.AddItem(QStringLiteral("only"));
    QCOMPARE(errorOf([&] { list.List(1); }), RuntimeError::Kind::InvalidArgument);
    QCOMPARE(errorOf([&] { list.List(-1); }), RuntimeError::Kind::InvalidArgument);
    QCOMPARE(errorOf([&] { list.RemoveItem(1); }), RuntimeError::Kind::InvalidArgument);
    QCOMPARE(list.ListCount(), qint16(1));
}

void tst_Runtime::textIsReturnedExactly()
{
    formrt::TextBox &notes = form->Notes(0);
    notes.SetLocked(true);
    const QString text = QStringLiteral("one\r\ntwo  \r\n\r\n");
    notes.SetText(text);
    QCOMPARE(notes.Text(), text);
    notes.SetText(QString());
    QCOMPARE(notes.Text(), QString());

    // Unlocked and shown, what is typed becomes the Text, a line break as CR LF; what SetText
    // wrote is still given back exactly, even where the box shows it otherwise.
    notes.SetLocked(false);
    notes.SetText(text);
    form->Show();
    QCOMPARE(notes.Text(), text);
    auto *edit = qobject_cast<QPlainTextEdit *>(notes.widget());
    QVERIFY(edit);
    QCOMPARE(edit->toPlainText(), QStringLiteral("one\ntwo  \n\n"));
    edit->moveCursor(QTextCursor::Start);
    QTest::keyClicks(edit, QStringLiteral("0"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(notes.Text(), QStringLiteral("0\r\none\r\ntwo  \r\n\r\n"));
}

void tst_Runtime::listAndTextHaveNoViewUntilShown()
{
    // A list box and a text box never shown have no view, only a light stand-in: a screen
    // reader finds them there, hidden, named, and the text box with its text. Shown, each has
    // its view, with what it holds and every setting it was given before.
    formrt::ListBox &list = form->Items(0);
    formrt::TextBox &notes = form->Notes(0);
    const std::initializer_list<formrt::Control *> both { &list, &notes };
    for (formrt::Control *control : both) {
        control->SetVisible(false);
        control->Move(300, 1500, 1500, 750);
        control->SetToolTipText(control->codeName());
        control->SetAccessibleName(QStringLiteral("%1 named"));
        control->SetBackColor(Qt::yellow);
    }
    notes.SetTabIndex(0);
    list.SetTabIndex(1);
    form->Boxes(0).SetTabIndex(2);
    list.AddItem(QStringLiteral("a"));
    list.AddItem(QStringLiteral("b"));
    notes.SetLocked(true);
    notes.SetText(QStringLiteral("one\r\ntwo"));
    form->Show();
    QWidget *window = form->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(!qobject_cast<QListWidget *>(list.widget()));
    QVERIFY(!qobject_cast<QPlainTextEdit *>(notes.widget()));
    for (const auto &[control, role] :
        { std::pair<formrt::Control *, QAccessible::Role> { &list, QAccessible::List },
            { &notes, QAccessible::EditableText } }) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control->widget());
        QCOMPARE(face->role(), role);
        QCOMPARE(face->text(QAccessible::Name), control->codeName() + QStringLiteral(" named"));
        QVERIFY(face->state().invisible);
    }
    QAccessibleInterface *hiddenText = QAccessible::queryAccessibleInterface(notes.widget());
    QVERIFY(hiddenText->state().readOnly);
    QCOMPARE(hiddenText->text(QAccessible::Value), QStringLiteral("one\ntwo"));
    QCOMPARE(hiddenText->textInterface()->text(0, hiddenText->textInterface()->characterCount()),
        QStringLiteral("one\ntwo"));

    for (formrt::Control *control : both)
        control->SetVisible(true);
    const auto *view = qobject_cast<const QListWidget *>(list.widget());
    QVERIFY(view);
    QCOMPARE(view->count(), 2);
    QCOMPARE(view->item(1)->text(), QStringLiteral("b"));
    const auto *edit = qobject_cast<const QPlainTextEdit *>(notes.widget());
    QVERIFY(edit);
    QCOMPARE(edit->toPlainText(), QStringLiteral("one\ntwo"));
    QVERIFY(edit->isReadOnly());
    for (formrt::Control *control : both) {
        QWidget *widget = control->widget();
        QVERIFY(widget->isVisible());
        QCOMPARE(widget->geometry(), QRect(20, 100, 100, 50));
        QCOMPARE(widget->toolTip(), control->codeName());
        QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name),
            control->codeName() + QStringLiteral(" named"));
        QCOMPARE(control->BackColor(), QColor(Qt::yellow));
        QCOMPARE(form->controlOf(widget), control);
    }
    // The views take their places in the tab order, which puts them before Boxes(0).
    notes.widget()->setFocus(Qt::TabFocusReason);
    for (const formrt::Control *next : { static_cast<formrt::Control *>(&list),
             static_cast<formrt::Control *>(&form->Boxes(0)) }) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), next->widget());
    }
}

void tst_Runtime::dispatchReportsAndKeepsEffects()
{
    ErrorRecorder errors;
    bool after = false;
    form->dispatch(QStringLiteral("Boxes_DragDrop"), [&] {
        form->Boxes(0).SetTag(QStringLiteral("changed"));
        form->Boxes(9).SetTag(QStringLiteral("never"));
        after = true;
    });
    QCOMPARE(errors.handlers, QStringList { QStringLiteral("Boxes_DragDrop") });
    QCOMPARE(errors.messages, QStringList { QStringLiteral("Boxes(9) does not exist") });
    QVERIFY(!after);
    QCOMPARE(form->Boxes(0).Tag(), QStringLiteral("changed"));
    // The form goes on: the next handler runs.
    form->dispatch(QStringLiteral("next"), [&] { after = true; });
    QVERIFY(after);
    QCOMPARE(errors.handlers.size(), 1);
}

void tst_Runtime::handlerUnloadsItsOwnControl()
{
    // A button's Click handler unloads that very button, which is not set aside: its widget is
    // still inside its own event then, so it goes once the event is over.
    ButtonForm buttons;
    buttons.Buttons.Load(1);
    buttons.Buttons(1).Move(0, 600, 900, 450);
    buttons.Buttons(1).SetVisible(true);
    const QPointer<QWidget> widget = buttons.Buttons(1).widget();
    bool keptInItsEvent = false;
    buttons.Buttons.bindClick([&](qint16 Index) {
        buttons.Buttons.Unload(Index);
        keptInItsEvent = !widget.isNull();
    });
    buttons.Show();
    QVERIFY(QTest::qWaitForWindowExposed(buttons.window()));
    QTest::mouseClick(widget.data(), Qt::LeftButton);
    QVERIFY(!buttons.Buttons.exists(1));
    QVERIFY(keptInItsEvent);
    QVERIFY(widget->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(widget.isNull());
    // Loaded again, the element is a new button that clicks.
    buttons.Buttons.Load(1);
    QVERIFY(buttons.Buttons(1).widget() != nullptr);
}

void tst_Runtime::buttonShowsItsPressWithTheNextFrame_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Space pressed and let go") << true;
    QTest::newRow("a click of the mouse") << false;
}

void tst_Runtime::buttonShowsItsPressWithTheNextFrame()
{
    // Pressed and let go, the button paints nothing at once, neither itself nor what else waits
    // to be painted: the window's next frame shows it as it is then. Its Click handler runs
    // with the button painting as usual.
    QFETCH(bool, byKey);
    ButtonForm buttons;
    buttons.Buttons.Load(1);
    buttons.Buttons(1).Move(0, 600, 900, 450);
    buttons.Buttons(1).SetVisible(true);
    QWidget *button = buttons.Buttons(0).widget();
    QWidget *other = buttons.Buttons(1).widget();
    int clicks = 0;
    bool paintsInHandler = false;
    buttons.Buttons.bindClick([&](qint16 Index) {
        clicks += Index == 0;
        paintsInHandler = button->updatesEnabled();
    });
    buttons.Show();
    QVERIFY(QTest::qWaitForWindowExposed(buttons.window()));
    QCoreApplication::sendPostedEvents();
    const ScreenEvents buttonEvents(button);
    const ScreenEvents otherEvents(other);
    other->update();
    if (byKey)
        QTest::keyClick(button, Qt::Key_Space);
    else
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QVERIFY(paintsInHandler);
    QVERIFY(button->updatesEnabled());
    QCOMPARE(buttonEvents.paints, 0);
    QCOMPARE(otherEvents.paints, 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(buttonEvents.paints, 1);
    QCOMPARE(otherEvents.paints, 1);
    QCOMPARE(onScreen(buttons.window()), paintedAfresh(buttons.window()));
}

void tst_Runtime::tabOrderHoldsWithoutALoadHandler()
{
    // The controls' places in the tab order, given against the order they were made in, hold
    // from the first show on, though no handler has run.
    form->Notes(0).SetTabIndex(0);
    form->Items(0).SetTabIndex(1);
    form->Boxes(0).SetTabIndex(2);
    form->Show();
    QWidget *window = form->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(window->focusWidget(), form->Notes(0).widget());
    for (const formrt::Control *next : { static_cast<formrt::Control *>(&form->Items(0)),
             static_cast<formrt::Control *>(&form->Boxes(0)),
             static_cast<formrt::Control *>(&form->Notes(0)) }) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), next->widget());
    }
}

// What a library writes straight to the standard error while it is held: its lines of the given
// beginnings are gone, the others come out after in their order; and a second hold meanwhile
// holds nothing.
void tst_Runtime::heldStandardErrorDropsOnlyTheGivenLines()
{
    QTemporaryFile out;
    QVERIFY(out.open());
    const int saved = ::dup(STDERR_FILENO);
    QVERIFY(saved >= 0);
    QVERIFY(::dup2(out.handle(), STDERR_FILENO) >= 0);
    const auto say = [](const char *text) {
        return ::write(STDERR_FILENO, text, std::strlen(text)) == ssize_t(std::strlen(text));
    };
    bool said = say("before\n");
    {
        const formrt::HeldStandardError held({ "libpng error: ", "libpng warning: " });
        said = say("libpng error: Read Error\nkept 1\n") && said;
        {
            const formrt::HeldStandardError again({ "kept" });
            said = say("libpng warning: iCCP\n") && said;
        }
        said = say("kept 2\nlibpng error: CRC error\n") && said;
    }
    said = say("after\n") && said;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QVERIFY(said);
    QFile written(out.fileName());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("before\nkept 1\nkept 2\nafter\n"));
}

QTEST_MAIN(tst_Runtime)
#include "tst_runtime.moc"
