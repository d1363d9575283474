// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

// The run's length and seed: MOZARO_LONGRUN_STEPS and MOZARO_LONGRUN_SEED set them for a soak
// by hand; a failure names the seed that reproduces it.
int stepsToRun()
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("MOZARO_LONGRUN_STEPS", &ok);
    return ok && steps > 0 ? steps : 3000;
}

quint32 seedToUse()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("MOZARO_LONGRUN_SEED").toUInt(&ok);
    return ok ? seed : 20261218u;
}

} // namespace

// Thousands of random moves against the real form, with the game's invariants checked after
// every one.
class tst_LongRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { form.reset(); }

    void randomPlay();
    void thousandGames();

private:
    enum class Step { DragToCell, DragElsewhere, DropForeignControl, Reset };

    void dragSlot(QRandomGenerator &random, bool toCell);
    void dropForeignControl(QRandomGenerator &random);
    void clickClear();
    // Empty string when every invariant holds, else what broke. Once every slot is hidden,
    // the success text is what the panel must hold until the next reset.
    QString brokenInvariant();

    QWindow *screenWindow() const { return form->window()->windowHandle(); }

    std::unique_ptr<TestForm> form;
    QList<QImage> tiles;
    QImage blank;
    // What the game must show: the text panel's text, and whether every slot has been hidden
    // since the last reset.
    QString expectedText;
    int completed = 0;
};

void tst_LongRun::init()
{
    form = std::make_unique<TestForm>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    tiles.clear();
    for (int piece = 0; piece < 30; ++piece)
        tiles << shownTile(piece);
    blank = form->Picture2(1).canvas();
    expectedText = form->Text1(0).Text();
}

void tst_LongRun::dragSlot(QRandomGenerator &random, bool toCell)
{
    QList<qint16> visible;
    for (qint16 j = 0; j < 30; ++j) {
        if (form->Picture3(j).Visible())
            visible << j;
    }
    if (visible.isEmpty())
        return;
    const formrt::PictureBox &slot = form->Picture3(visible.at(random.bounded(visible.size())));
    const QRect from = slot.widget()->geometry();
    // Pressed anywhere on the slot but its outer pixel, where a neighbour may overlap it.
    const QPoint press = from.topLeft() + QPoint(3 + random.bounded(44), 3 + random.bounded(44));
    QPoint release;
    if (toCell) {
        // Half the drags go to the slot's own cell, so that games get finished.
        const auto cellIndex =
            static_cast<qint16>(random.bounded(2) == 0 ? slot.Tag().toInt() : random.bounded(30));
        const QRect cell = form->Picture2(cellIndex).widget()->geometry();
        release = cell.topLeft() + QPoint(random.bounded(50), random.bounded(50));
    } else {
        release = QPoint(random.bounded(-40, 660), random.bounded(-40, 470));
        if (const formrt::Control *target = form->controlOf(form->window()->childAt(release))) {
            if (target->array() == &form->Picture2)
                release = QPoint(300, 288);
        }
    }
    const Qt::KeyboardModifiers none;
    QTest::mousePress(screenWindow(), Qt::LeftButton, none, press);
    QTest::mouseMove(screenWindow(), (press + release) / 2);
    QTest::mouseMove(screenWindow(), release);
    QTest::mouseRelease(screenWindow(), Qt::LeftButton, none, release);
}

void tst_LongRun::dropForeignControl(QRandomGenerator &random)
{
    // Texts that look like piece numbers but are none.
    static const char *const tags[] = { "", " 3", "03", "3 ", "x", "30", "-1", "+4", "29.0" };
    formrt::Control &foreign = form->Text1(1);
    foreign.SetTag(QString::fromLatin1(tags[random.bounded(int(std::size(tags)))]));
    form->Picture2.raiseDragDrop(static_cast<qint16>(random.bounded(30)), foreign,
        static_cast<float>(random.bounded(750)), 0);
}

void tst_LongRun::clickClear()
{
    const QPoint centre = form->Command1(0).widget()->geometry().center();
    QTest::mouseClick(screenWindow(), Qt::LeftButton, {}, centre);
    expectedText.clear();
}

QString tst_LongRun::brokenInvariant()
{
    QStringList tags = form->trayTags();
    std::sort(tags.begin(), tags.end(),
        [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    for (int i = 0; i < 30; ++i) {
        if (tags.at(i) != QString::number(i))
            return QStringLiteral("the tray's tags are no permutation: ") + tags.join(u' ');
    }
    for (qint16 i = 1; i <= 29; ++i) {
        if (!form->Picture2.exists(i))
            return QStringLiteral("board cell %1 is missing").arg(i);
    }
    bool allHidden = true;
    for (qint16 j = 0; j < 30; ++j) {
        const formrt::PictureBox &slot = form->Picture3(j);
        const int piece = slot.Tag().toInt();
        const QImage cell = form->Picture2(static_cast<qint16>(piece)).canvas();
        const bool painted = cell.convertToFormat(QImage::Format_RGB32) == tiles.at(piece);
        if (!painted && cell != blank)
            return QStringLiteral("board cell %1 shows something else than its piece").arg(piece);
        if (slot.Visible() == painted)
            return QStringLiteral("slot %1 is %2 while cell %3 is %4")
                .arg(j)
                .arg(slot.Visible() ? u"in the tray" : u"hidden")
                .arg(piece)
                .arg(painted ? u"painted" : u"empty");
        allHidden = allHidden && !slot.Visible();
    }
    if (allHidden && expectedText != SuccessText) {
        expectedText = SuccessText;
        ++completed;
    }
    if (form->Text1(0).Text() != expectedText)
        return QStringLiteral("the text panel holds \"%1\"").arg(form->Text1(0).Text().left(40));
    return QString();
}

void tst_LongRun::randomPlay()
{
    const quint32 seed = seedToUse();
    const int steps = stepsToRun();
    QRandomGenerator random(seed);
    completed = 0;
    for (int step = 0; step < steps; ++step) {
        const int roll = random.bounded(100);
        const Step kind = roll < 70 ? Step::DragToCell
            : roll < 85             ? Step::DragElsewhere
            : roll < 99             ? Step::DropForeignControl
                                    : Step::Reset;
        switch (kind) {
        case Step::DragToCell:
        case Step::DragElsewhere:
            dragSlot(random, kind == Step::DragToCell);
            break;
        case Step::DropForeignControl:
            dropForeignControl(random);
            break;
        case Step::Reset:
            clickClear();
            break;
        }
        const QString broken = brokenInvariant();
        QVERIFY2(broken.isEmpty(),
            qPrintable(QStringLiteral("seed %1, step %2 (%3): %4")
                           .arg(seed)
                           .arg(step)
                           .arg(int(kind))
                           .arg(broken)));
        QVERIFY2(!form->dragOutline(),
            qPrintable(QStringLiteral("seed %1, step %2: outline left").arg(seed).arg(step)));
    }
    // The run reached the end of a game, not only its beginnings.
    QVERIFY2(completed > 0, qPrintable(QStringLiteral("seed %1: no game finished").arg(seed)));
    qInfo("seed %u: %d steps, %d games finished", seed, steps, completed);
}

void tst_LongRun::thousandGames()
{
    // Whole games and resets, again and again: under the leak checker nothing of ours may stay.
    for (int game = 0; game < 1000; ++game) {
        for (int piece = 0; piece < 30; ++piece)
            form->place(piece);
        QCOMPARE(form->Text1(0).Text(), SuccessText);
        form->Command1.raiseClick(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCOMPARE(form->Text1(0).Text(), QString());
    QCOMPARE(form->Picture2.count(), 30);
}

QTEST_MAIN(tst_LongRun)
#include "tst_longrun.moc"
