// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "runtime/control_array.h"
#include "runtime/form.h"
#include "runtime/icon_decoder.h"
#include "runtime/jpeg_decoder.h"
#include "runtime/list_box.h"
#include "runtime/picture_box.h"
#include "runtime/runtime_error.h"
#include "runtime/text_box.h"

#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>

#include <memory>

using formrt::Omitted;
using formrt::RuntimeError;
using formrt::Twips;

Q_DECLARE_METATYPE(RuntimeError::Kind)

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

RuntimeError::Kind errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const RuntimeError &error) {
        return error.kind();
    }
    return static_cast<RuntimeError::Kind>(-1);
}

} // namespace

class tst_Runtime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
    void paintPictureCopiesUnscaled();
    void paintPictureIsCutOffAtTheDrawingArea();
    void paintPictureKeepsTransparency();
    void jpegDecodesAsQtDoes();
    void iconReadsAsQtDoes();
    void paintingSurvivesShowingAndRepaints();
    void clsRemovesAllPainting();
    void frameIsTheClassicSunkenPanel();
    void listKeepsInsertionOrder();
    void listPositionErrors();
    void textIsReturnedExactly();
    void dispatchReportsAndKeepsEffects();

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
    if (extraWidth < 0)
        QVERIFY(std::abs(offCentre.x()) <= 1);
    if (extraHeight < 0)
        QVERIFY(std::abs(offCentre.y()) <= 1);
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
    QTest::addColumn<int>("operation");
    QTest::addColumn<RuntimeError::Kind>("kind");

    QTest::newRow("loading an element that exists") << 0 << RuntimeError::Kind::ElementExists;
    QTest::newRow("using an element never loaded") << 1 << RuntimeError::Kind::NoSuchElement;
    QTest::newRow("unloading an element never loaded") << 2 << RuntimeError::Kind::NoSuchElement;
    QTest::newRow("unloading a designed element") << 3 << RuntimeError::Kind::DesignedElement;
    QTest::newRow("using an element after its unload") << 4 << RuntimeError::Kind::NoSuchElement;
    QTest::newRow("loading the lowest 16-bit index, then again")
        << 5 << RuntimeError::Kind::ElementExists;
}

void tst_Runtime::controlArrayErrors()
{
    QFETCH(int, operation);
    QFETCH(RuntimeError::Kind, kind);
    auto &boxes = form->Boxes;
    const std::function<void()> operations[] = {
        [&] { boxes.Load(0); },
        [&] { boxes(3).SetVisible(true); },
        [&] { boxes.Unload(3); },
        [&] { boxes.Unload(0); },
        [&] {
            boxes.Load(3);
            boxes.Unload(3);
            boxes(3).Tag();
        },
        [&] {
            boxes.Load(-32768);
            boxes.Load(-32768);
        },
    };
    QCOMPARE(errorOf(operations[operation]), kind);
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
    const formrt::Control *under = form->controlAt(inside.x(), inside.y());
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
    const auto *view = static_cast<const QListWidget *>(list.widget());
    form->Show();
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

    // Unlocked, what is typed becomes the Text, a line break as CR LF; what SetText wrote is
    // still given back exactly, even where the box shows it otherwise.
    notes.SetLocked(false);
    notes.SetText(text);
    QCOMPARE(notes.Text(), text);
    auto *edit = static_cast<QPlainTextEdit *>(notes.widget());
    edit->moveCursor(QTextCursor::Start);
    QTest::keyClicks(edit, QStringLiteral("0"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(notes.Text(), QStringLiteral("0\r\none\r\ntwo  \r\n\r\n"));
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

QTEST_MAIN(tst_Runtime)
#include "tst_runtime.moc"
