// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

namespace {

// Compares the running form with its design: window, font, control geometry, texts, tab order,
// events and painted colours. Every test function, and every row of a table, gets a form of its
// own, built and shown by init and destroyed by cleanup, so what one test clicks, places or
// scrolls can't reach the next. The tests read the formrt controls and the Qt widgets behind them
// side by side. Those on colour paint a widget into an image and read its pixels. The text below
// is the expected content of Text1(0), with CR LF at each line end, the last included.
const QString Description = QString::fromUtf8(
    "Съвременните редактори неизменно използват функцията \"Drag and Drop\"  (буквално „влачи "
    "и пусни”). Чрез нея предварително маркиран обект, посредством влачене се премества в "
    "желана позиция.\r\n"
    "Пъзел е вид игра, в която множество части трябва да бъдат правилно подредени, така че да "
    "образуват предварително известно изображение. В компютъризирана версия всяка част на "
    "изображението се влачи до правилното място.\r\n"
    "Тема на проекта: ИТ - Drag and Drop, пъзел.\r\n"
    "Проектът да дава възможност за автоматична начална промяна местоположението на отделните "
    "части.\r\n"
    "В примерния проект е използвана репродукция на \"Нощна стража\". В централната част са "
    "поставени един до друг множество празни правоъгълници. От двете страни, в малки "
    "правоъгълници, са наредени различните части на репродукцията.\r\n"
    "Всяка част може да бъде преместена чрез технологията Drag and Drop. Ако избраната част не "
    "е поставена върху правилното място автоматично се връща в началната си позиция.\r\n"
    "Конкретната репродукция е избрана заради тъмния си фон - оригиналът е престоял дълги "
    "години в избено помещение. Тази особеност предопределя факта, че голяма област частите си "
    "приличат, което от своя страна повишава трудността на пъзела.\r\n");
// The note that the hidden text box holds and never shows: three lines, CR LF between them.
const QString HiddenNote = QString::fromUtf8("Пъзел от 30 части, 6 колони по 5 реда.\r\n"
                                             "Картината е 300 на 250 точки.\r\n"
                                             "Всяка част е 50 на 50 точки.");

// Gives the tests the editor behind a text box, for its scroll bar, caret and document. The cast
// is unchecked, so it holds only while a TextBox is built on a QPlainTextEdit.
QPlainTextEdit *panelOf(const formrt::TextBox &box)
{
    return static_cast<QPlainTextEdit *>(box.widget());
}

} // namespace

// The window as designed, read back from the running form.
class tst_Design : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function or row and cleanup after it; neither is a test
    // itself.
    void init();
    void cleanup() { form.reset(); }

    void theWindow();
    void theFont();
    void textFitsAsDesigned();
    void controls_data();
    void controls();
    void hiddenControlsStayHidden();
    void descriptionText();
    void textPanelIsReadOnly();
    void textPanelTextIsNotDragged();
    void tabOrderAndFirstFocus();
    void eventsWithoutAHandlerChangeNothing();
    void formColourStaysOnTheForm();
    void renderedColours();

private:
    // Set from init to cleanup. Widget pointers taken from the form must not be kept beyond the
    // test that took them.
    std::unique_ptr<TestForm> form;
};

void tst_Design::init()
{
    form = std::make_unique<TestForm>();
    form->Show();
    // The tests read visibility, layout and focus, which settle only once the window is on screen.
    // If this check fails, Qt Test skips the test body.
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
}

void tst_Design::theWindow()
{
    QWidget *window = form->window();
    QCOMPARE(window->windowTitle(), QStringLiteral("www.mozaro.example ИТ - drag and drop"));
    QCOMPARE(window->size(), QSize(613, 424));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window->minimumSize(), QSize(613, 424));
    QCOMPARE(window->maximumSize(), QSize(613, 424));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    const QPoint offCentre =
        window->geometry().center() - window->screen()->availableGeometry().center();
    // The Manhattan length adds the offsets of both axes, so one pixel in total is allowed, enough
    // for a centre that falls between two pixels.
    QVERIFY2(offCentre.manhattanLength() <= 1, "the window opens centred on the screen");
    QVERIFY(!window->windowIcon().isNull());
    // value(0) gives an invalid size when the icon has no sizes, so the comparison fails cleanly
    // instead of reading past the end of the list.
    QCOMPARE(window->windowIcon().availableSizes().value(0), QSize(32, 32));
}

void tst_Design::theFont()
{
    const QFont font = form->window()->font();
    // QFont holds what was asked for, QFontInfo what the system found for it. Both are checked,
    // because a missing family is replaced without any error.
    const QFontInfo resolved(font);
    QVERIFY2(resolved.family() == QStringLiteral("Liberation Serif")
            || resolved.family() == QStringLiteral("Times New Roman"),
        qPrintable(resolved.family()));
    // 12 points at 20 twips to the point and 15 twips to the pixel.
    QCOMPARE(font.pixelSize(), 16);
    QCOMPARE(resolved.pixelSize(), 16);
    QCOMPARE(resolved.weight(), int(QFont::Normal));
    QVERIFY(!resolved.italic());
    QVERIFY(!font.underline());
    QVERIFY(!font.strikeOut());
    // A family may cover Cyrillic and still lack the low and high quotation marks of the
    // description, so the loop below also asks for single characters.
    QVERIFY(QFontDatabase::writingSystems(resolved.family()).contains(QFontDatabase::Cyrillic));
    const QFontMetrics metrics(font);
    for (const char32_t c : { U'И', U'ъ', U'щ', U'„', U'”' })
        QVERIFY2(metrics.inFontUcs4(c), qPrintable(QString::number(c, 16)));
    // Every control shows in the window's font.
    QCOMPARE(QFontInfo(form->Text1(0).widget()->font()).family(), resolved.family());
    QCOMPARE(form->Command1(0).widget()->font().pixelSize(), 16);
}

void tst_Design::textFitsAsDesigned()
{
    // The captions fit inside their controls: the button's within its bevel.
    const auto fits = [](const QWidget *widget, const QString &caption, int margin) {
        // The margin is taken off both sides. The button is 65 wide with a bevel of 3, which
        // leaves 59 pixels for its caption; the label has all of its 297.
        return QFontMetrics(widget->font()).horizontalAdvance(caption)
            <= widget->width() - 2 * margin;
    };
    QVERIFY(fits(form->Command1(0).widget(), form->Command1(0).Caption(), 3));
    QVERIFY(fits(form->Label1(0).widget(), form->Label1(0).Caption(), 0));
    // The text panel shows six lines of the description: six baselines inside it, with their
    // letters above them.
    QPlainTextEdit *panel = panelOf(form->Text1(0));
    const int visible = panel->viewport()->height();
    int shown = 0;
    // A block is a paragraph and may wrap into several lines, so the lines are counted through
    // each block's layout rather than by blocks.
    for (QTextBlock block = panel->document()->firstBlock(); block.isValid();
         block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextCursor start(block);
            // textStart counts from the start of the block, while a cursor position counts from
            // the start of the document, so the two are added.
            start.setPosition(block.position() + layout->lineAt(i).textStart());
            // cursorRect is in viewport coordinates, and the panel hasn't been scrolled, so a
            // baseline can be compared with the viewport height directly. A line counts even if
            // the parts of its letters below the baseline are cut off.
            const qreal baseline = panel->cursorRect(start).top() + layout->lineAt(i).ascent();
            shown += baseline <= visible;
        }
    }
    QCOMPARE(shown, 6);
}

void tst_Design::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("shown");

    QTest::newRow("the title strip")
        << QStringLiteral("Label1(0)") << QRect(152, 0, 297, 25) << true;
    QTest::newRow("the clear button")
        << QStringLiteral("Command1(0)") << QRect(504, 0, 65, 25) << true;
    QTest::newRow("the hidden picture")
        << QStringLiteral("Picture1") << QRect(152, 32, 300, 250) << false;
    QTest::newRow("board cell 0") << QStringLiteral("Picture2(0)") << QRect(152, 32, 50, 50)
                                  << true;
    QTest::newRow("the text panel")
        << QStringLiteral("Text1(0)") << QRect(80, 296, 449, 121) << true;
    QTest::newRow("the hidden text")
        << QStringLiteral("Text1(1)") << QRect(192, 376, 449, 121) << false;
    for (int i = 0; i < 3; ++i) {
        // The lists lie 32 pixels apart, with their tops at 280, 312 and 344.
        QTest::addRow("work list %d", i)
            << QStringLiteral("List2(%1)").arg(i) << QRect(552, 280 + 32 * i, 65, 23) << false;
    }
}

void tst_Design::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, shown);
    // Despite its name the list must hold the label and the hidden controls as well, since every
    // row of the table is looked up in it.
    const std::vector<formrt::Control *> all = form->tabOrder();
    const auto found = std::find_if(
        all.begin(), all.end(), [&](const formrt::Control *c) { return c->codeName() == name; });
    // A failed check returns at once, so the end iterator is never dereferenced below.
    QVERIFY2(found != all.end(), qPrintable(name));
    const formrt::Control *control = *found;
    QCOMPARE(control->widget()->geometry(), geometry);
    QCOMPARE(control->Visible(), shown);
    // Visible is the control's own property; isVisible is also false while a parent window is
    // hidden. They agree here because init has shown the form.
    QCOMPARE(control->widget()->isVisible(), shown);
    QCOMPARE(control->widget()->isEnabled(), true);
    QCOMPARE(control->widget()->cursor().shape(), Qt::ArrowCursor);
}

void tst_Design::hiddenControlsStayHidden()
{
    // Called in three states: after loading, after a piece is placed and after the clear button is
    // clicked. None of them may bring up a hidden control.
    const auto checkHidden = [this] {
        for (const formrt::Control *control :
            { static_cast<const formrt::Control *>(&form->Picture1),
                static_cast<const formrt::Control *>(&form->Text1(1)),
                static_cast<const formrt::Control *>(&form->List2(0)),
                static_cast<const formrt::Control *>(&form->List2(1)),
                static_cast<const formrt::Control *>(&form->List2(2)) }) {
            QVERIFY2(!control->widget()->isVisible(), qPrintable(control->codeName()));
        }
    };
    checkHidden();
    // The number comes from the tag of slot 0, not from its index.
    form->place(form->Picture3(0).Tag().toInt());
    checkHidden();
    QTest::mouseClick(form->Command1(0).widget(), Qt::LeftButton);
    checkHidden();
    QCOMPARE(form->Label1(0).Caption(), QStringLiteral("ИТ - пъзел, drag and drop"));
    QCOMPARE(form->Command1(0).Caption(), QStringLiteral("Изчисти"));
    // The clear button empties Text1(0), as the events test shows, but must leave this second text
    // box alone.
    QCOMPARE(form->Text1(1).Text(), HiddenNote);
}

void tst_Design::descriptionText()
{
    const QString text = form->Text1(0).Text();
    QCOMPARE(text, Description);
    // The size is in UTF-16 units, and each line end counts as two, CR and LF.
    QCOMPARE(text.size(), 1187);
    QCOMPARE(text.count(QStringLiteral("\r\n")), 7);
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    QCOMPARE(text.count(QChar(0x201E)), 1);
    QCOMPARE(text.count(QChar(0x201D)), 1);
    // The two blanks before the bracket belong to the text and must not be merged into one.
    QVERIFY(text.contains(QStringLiteral("\"Drag and Drop\"  (буквално")));

    // Shown from its first line, a paragraph for each line, long lines wrapped.
    QPlainTextEdit *panel = panelOf(form->Text1(0));
    QCOMPARE(panel->verticalScrollBar()->value(), 0);
    QCOMPARE(panel->cursorForPosition(QPoint(4, 4)).blockNumber(), 0);
    // Seven line ends make eight blocks, since the text ends with a line end and so leaves an
    // empty last block.
    QCOMPARE(panel->document()->blockCount(), 8);
    QVERIFY(panel->document()->firstBlock().layout()->lineCount() > 1);
    QCOMPARE(panel->document()->findBlockByNumber(2).text(),
        QStringLiteral("Тема на проекта: ИТ - Drag and Drop, пъзел."));
    // Line 7 lies below the panel's bottom edge until the scroll bar takes it there.
    const auto blockAtBottom = [panel] {
        const QPoint bottomLeft(4, panel->viewport()->height() - 4);
        return panel->cursorForPosition(bottomLeft).blockNumber();
    };
    QVERIFY(panel->verticalScrollBar()->isVisible());
    QVERIFY(blockAtBottom() < 6);
    panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum());
    QVERIFY(blockAtBottom() >= 6);
}

void tst_Design::textPanelIsReadOnly()
{
    QPlainTextEdit *panel = panelOf(form->Text1(0));
    panel->setFocus();
    QTest::keyClicks(panel, QStringLiteral("abc"));
    QTest::keyClick(panel, Qt::Key_Backspace);
    QTest::keyClick(panel, Qt::Key_Delete);
    QTest::keyClick(panel, Qt::Key_Return);
    QCOMPARE(form->Text1(0).Text(), Description);
    // The editor joins its blocks with a single LF, where Text() gives CR LF: 1187 - 7 = 1180.
    QCOMPARE(panel->toPlainText().size(), 1180);
    // The caret still moves: the panel takes the keyboard.
    QTest::keyClick(panel, Qt::Key_End, Qt::ControlModifier);
    // Each block break takes one caret position, so the end of the document is 1180 as well.
    QCOMPARE(panel->textCursor().position(), 1180);
}

void tst_Design::textPanelTextIsNotDragged()
{
    QPlainTextEdit *panel = panelOf(form->Text1(0));
    QWidget *viewport = panel->viewport();
    // The first word selected, as a double click selects it, is copied by Ctrl+C.
    QTextCursor cursor(panel->document());
    // Position 3 is inside the first word, and selecting the word under it stretches the selection
    // over all 12 letters.
    cursor.setPosition(3);
    cursor.select(QTextCursor::WordUnderCursor);
    panel->setTextCursor(cursor);
    // The cursor's rectangle is at its moving end, the end of the word. Going 30 pixels left puts
    // the press inside the selection, the one place where a text drag could begin.
    const QPoint word = panel->cursorRect(cursor).center() - QPoint(30, 0);
    const QString selected = panel->textCursor().selectedText();
    QCOMPARE(selected, QStringLiteral("Съвременните"));
    // Empties the clipboard first, so text left from earlier can't make the comparison pass.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(panel, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), selected);

    // Pressing on the selection and moving starts no drag of the text, which would leave the
    // word selected or, once dropped, nothing: it selects afresh from the press.
    QTest::mousePress(viewport, Qt::LeftButton, {}, word);
    // Eight moves of 10 pixels, 80 in all, take the mouse well beyond the distance at which Qt
    // would start a drag.
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(viewport, word + QPoint(10 * step, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, word + QPoint(80, 0));
    QVERIFY(panel->textCursor().hasSelection());
    // Both checks are needed: a drag that only started would keep the old word selected, and a
    // plain click would leave no selection.
    QVERIFY(panel->textCursor().selectedText() != selected);
    QCOMPARE(form->Text1(0).Text(), Description);
}

void tst_Design::tabOrderAndFirstFocus()
{
    // focusWidget gives null unless the application has the active window, so the window is
    // activated and waited for first.
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    QCOMPARE(QApplication::focusWidget(), form->Text1(0).widget());

    // The designed order is the text panel, 30 board cells, the button and 30 slots: 62 stops. The
    // label and the hidden controls are not among them.
    QList<const QWidget *> expected { form->Text1(0).widget() };
    for (qint16 i = 0; i <= 29; ++i)
        expected << form->Picture2(i).widget();
    expected << form->Command1(0).widget();
    for (qint16 j = 0; j <= 29; ++j)
        expected << form->Picture3(j).widget();

    QList<const QWidget *> visited { QApplication::focusWidget() };
    // Takes 62 presses, one for each stop, so the last one must lead from the final slot back to
    // the text panel.
    for (int press = 0; press < expected.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    // Added only after the loop, whose number of presses comes from the size of this list. Both
    // lists now have 63 entries.
    expected << form->Text1(0).widget();
    QCOMPARE(visited, expected);
}

void tst_Design::eventsWithoutAHandlerChangeNothing()
{
    // The form's Load ran before the window showed: it built the board.
    QVERIFY(form->Picture2.exists(29));
    QCOMPARE(form->items(1).size(), 30);

    // Every other event of every array leaves the game as it is and reports nothing. The drop
    // brings the slot of piece 0 over element 0, which cell 0 would take.
    ErrorRecorder errors;
    formrt::PictureBox &slot = form->slotOf(0);
    // Taken before any event is raised, as the state that each array's events must leave
    // unchanged.
    const BoardSnapshot before(*form);
    for (formrt::ControlArrayBase *array : { static_cast<formrt::ControlArrayBase *>(&form->Label1),
             static_cast<formrt::ControlArrayBase *>(&form->Command1),
             static_cast<formrt::ControlArrayBase *>(&form->Picture2),
             static_cast<formrt::ControlArrayBase *>(&form->Picture3),
             static_cast<formrt::ControlArrayBase *>(&form->Text1),
             static_cast<formrt::ControlArrayBase *>(&form->List2) }) {
        // The clear button's click and the board cell's drop are left out here, as they do change
        // the game; they are raised at the end.
        if (array != &form->Command1)
            array->raiseClick(0);
        if (array != &form->Picture2)
            array->raiseDragDrop(0, slot, 0, 0);
        // Compared after each array, so a failure names the array whose event changed the board.
        QVERIFY2(BoardSnapshot(*form) == before, qPrintable(array->name()));
    }
    QCOMPARE(errors.handlers, QStringList());

    // The two bound ones answer.
    form->Picture2.raiseDragDrop(0, slot, 0, 0);
    QVERIFY(!slot.Visible());
    form->Command1.raiseClick(0);
    QVERIFY(slot.Visible());
    QCOMPARE(form->Text1(0).Text(), QString());
}

void tst_Design::formColourStaysOnTheForm()
{
    // The text panel's scroll bar is drawn in the system's colours: its groove, between the two
    // arrow buttons and below the handle, is the classic checker of the button face and the
    // light colour, with no trace of the form's lavender.
    QScrollBar *bar = panelOf(form->Text1(0))->verticalScrollBar();
    // RGB32 pixels are opaque, so they compare directly with the values from QColor::rgb().
    const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Asks the application for the palette of this kind of widget, not the bar for its own, which
    // could have taken on the form's colours.
    const QPalette system = QApplication::palette(bar);
    const QSet<QRgb> groove { system.color(QPalette::Button).rgb(),
        system.color(QPalette::Light).rgb() };
    // If the system itself used the form's lavender, a leak of it could not be seen below.
    QVERIFY(!groove.contains(qRgb(192, 192, 255)));
    // The arrow button is taken to be as high as the bar is wide. For a bar 100 high and 16 wide
    // this gives 83, and rows 63 to 82 are read. The handle is out of the way at the top, as the
    // text is not scrolled.
    const int below = bar->height() - bar->width() - 1;
    QSet<QRgb> seen;
    for (int y = below - 20; y < below; ++y) {
        for (int x = 0; x < shot.width(); ++x)
            seen.insert(shot.pixel(x, y));
    }
    // Equal sets mean that both colours of the checker occur and no third one does.
    QCOMPARE(seen, groove);
}

void tst_Design::renderedColours()
{
    const QImage shot = form->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Also makes sure that one image pixel is one window pixel, which the coordinates below rely
    // on; a scaled screen would give a larger image.
    QCOMPARE(shot.size(), QSize(613, 424));
    // The bare window between the board and the text panel, and left of the title strip.
    QCOMPARE(QColor(shot.pixel(300, 288)), QColor(192, 192, 255));
    QCOMPARE(QColor(shot.pixel(40, 10)), QColor(192, 192, 255));
    // The title strip's face at its left end, clear of the centred caption.
    QCOMPARE(QColor(shot.pixel(156, 3)), QColor(255, 192, 128));
    // The strip covers x from 152 to 448 and y from 0 to 24, so this point is just inside its
    // lower right corner.
    QCOMPARE(QColor(shot.pixel(445, 21)), QColor(255, 192, 128));
    // The button's face inside its bevel is red where the caption leaves it.
    int red = 0;
    // The button covers x from 504 to 568 and y from 0 to 24. Without its 3-pixel bevel, 59
    // columns and 19 rows remain.
    for (int y = 3; y < 22; ++y) {
        for (int x = 507; x < 566; ++x)
            red += QColor(shot.pixel(x, y)) == QColor(255, 0, 0);
    }
    // 59 × 19 is 1121 pixels, and half of that in whole numbers is 560, so at least 561 must be
    // pure red. Smoothed edges of the letters don't count as red.
    QVERIFY2(red > 59 * 19 / 2, qPrintable(QString::number(red)));
}

// Creates a QApplication before the tests run, as widgets can't exist without one.
QTEST_MAIN(tst_Design)
#include "tst_design.moc"
