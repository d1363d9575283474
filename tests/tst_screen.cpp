// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The window as the player sees it: what stands on the screen, read from the window's backing
// store, which the offscreen platform keeps as its screen. A reset repaints only what changes
// and leaves the board's cells where they stand, so what it leaves on the screen is checked
// against a window that starts afresh with the same deal and paints everything.
//
// With MOZARO_SCREEN_PICTURES set to a folder, the test also writes there what the played
// window showed at start and after each reset (start.png, reset-1.png, reset-2.png), so that
// two builds can be compared byte for byte.

#include "tests/form_fixture.h"

#include "runtime/command_button.h"

#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Three deals of 29 draws each, for the start and two resets.
QList<float> deal(int n)
{
    QList<float> values;
    for (int k = 1; k <= 29; ++k)
        values << static_cast<float>((k * (7 + 6 * n)) % 32) / 32.0f;
    return values;
}

QImage onScreen(const QWidget *window)
{
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Empty when two pictures are the same, otherwise where they differ.
QString difference(const QImage &shown, const QImage &expected)
{
    if (shown.size() != expected.size())
        return QStringLiteral("the sizes differ");
    QRect differing;
    QPoint first(-1, -1);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != expected.pixel(x, y)) {
                differing |= QRect(x, y, 1, 1);
                if (first.x() < 0)
                    first = QPoint(x, y);
            }
        }
    }
    if (differing.isNull())
        return {};
    return QStringLiteral("pixels differ from %1, %2 to %3, %4; at %5, %6 %7 is shown, not %8")
        .arg(differing.left())
        .arg(differing.top())
        .arg(differing.right())
        .arg(differing.bottom())
        .arg(first.x())
        .arg(first.y())
        .arg(shown.pixel(first), 8, 16, QLatin1Char('0'))
        .arg(expected.pixel(first), 8, 16, QLatin1Char('0'));
}

#define COMPARE_PICTURES(shown, expected)                                                          \
    do {                                                                                           \
        const QString differs = difference(shown, expected);                                       \
        QVERIFY2(differs.isEmpty(), qPrintable(differs));                                          \
    } while (false)

// What the window shows once the frame that follows is painted; kept under a name when
// MOZARO_SCREEN_PICTURES asks for it.
QImage nextFrame(const QWidget *window, const char *name)
{
    QCoreApplication::sendPostedEvents();
    const QImage shown = onScreen(window);
    const QString folder = qEnvironmentVariable("MOZARO_SCREEN_PICTURES");
    if (!folder.isEmpty() && !shown.save(folder + u'/' + QLatin1String(name) + ".png"))
        qWarning("cannot write %s.png into %s", name, qPrintable(folder));
    return shown;
}

// Shows a form and lets it paint its first frame.
void showAndPaint(TestForm &form)
{
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window()));
    QCoreApplication::sendPostedEvents();
}

} // namespace

class tst_Screen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resetsLeaveTheScreenOfAFreshStart();
};

void tst_Screen::resetsLeaveTheScreenOfAFreshStart()
{
    // How a window that starts with each deal looks, with the focus on the clear button, where
    // a click on it leaves the focus; after a reset, with the text panel empty too.
    QList<QImage> fresh;
    for (int n = 0; n < 3; ++n) {
        const ScriptedRandomScope random(deal(n));
        TestForm form;
        showAndPaint(form);
        form.Command1(0).widget()->setFocus(Qt::MouseFocusReason);
        if (n > 0)
            form.Text1(0).SetText(QString());
        QCoreApplication::sendPostedEvents();
        fresh << onScreen(form.window());
        COMPARE_PICTURES(
            fresh.last(), form.window()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // A game with the three deals in turn: pieces on the board, cell 0 among them, then a
    // click on the clear button; pieces again, then Space on it.
    const ScriptedRandomScope random(deal(0) + deal(1) + deal(2));
    TestForm form;
    showAndPaint(form);
    QWidget *clear = form.Command1(0).widget();
    clear->setFocus(Qt::MouseFocusReason);
    COMPARE_PICTURES(nextFrame(form.window(), "start"), fresh.at(0));
    for (const int piece : { 0, 4, 13, 29 })
        form.place(piece);
    QCoreApplication::sendPostedEvents();
    QTest::mouseClick(clear, Qt::LeftButton);
    COMPARE_PICTURES(nextFrame(form.window(), "reset-1"), fresh.at(1));
    for (int piece = 0; piece < 30; piece += 3)
        form.place(piece);
    QCoreApplication::sendPostedEvents();
    QTest::keyClick(clear, Qt::Key_Space);
    COMPARE_PICTURES(nextFrame(form.window(), "reset-2"), fresh.at(2));
}

QTEST_MAIN(tst_Screen)
#include "tst_screen.moc"
