// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "runtime/error_report.h"

#include <QPixmap>
#include <QTest>
#include <QWidget>

// Gives the tests their hold on the form: it raises drops and reads tray and lists by piece
// number, and computes the pictures that the boxes should show. The scripted random source and the
// error recorder are installed in the runtime when constructed and taken out when destroyed, so
// each must live around the calls it is to serve.
ConfiguredApplication::ConfiguredApplication()
{
    formrt::configureApplication(Mozaro::applicationSettings());
}

const QWidget *TestForm::dragOutline() const
{
    // An outline that exists but is hidden counts as no drag. isVisible also needs the window
    // itself to be shown.
    const auto *outline = window()->findChild<const QWidget *>(QStringLiteral("dragOutline"));
    return outline && outline->isVisible() ? outline : nullptr;
}

// Slots are matched by their tag, the piece's number as text. If none matches, qFatal ends the
// test program, so a returned reference is always a real slot.
formrt::PictureBox &TestForm::slotOf(int piece) const
{
    for (qint16 j = 0; j < 30; ++j) {
        if (Picture3(j).Tag() == QString::number(piece))
            return Picture3(j);
    }
    qFatal("no tray slot holds piece %d", piece);
}

void TestForm::place(int piece)
{
    Picture2.raiseDragDrop(static_cast<qint16>(piece), slotOf(piece), 0, 0);
}

QStringList TestForm::trayTags() const
{
    QStringList tags;
    for (qint16 j = 0; j < 30; ++j)
        tags << Picture3(j).Tag();
    return tags;
}

QStringList TestForm::items(qint16 list) const
{
    QStringList texts;
    for (qint16 i = 0; i < List2(list).ListCount(); ++i)
        texts << List2(list).List(i);
    return texts;
}

QStringList piecesInOrder()
{
    QStringList texts;
    for (int i = 0; i < 30; ++i)
        texts << QString::number(i);
    return texts;
}

float ScriptedRandom::next()
{
    // Draws past the end are counted too: with two values, a third call returns 0 and leaves draws
    // at 3.
    const int at = draws++;
    return at < m_values.size() ? m_values.at(at) : 0.0f;
}

ScriptedRandomScope::ScriptedRandomScope(QList<float> values)
{
    auto source = std::make_unique<ScriptedRandom>(std::move(values));
    // The pointer is taken before the move empties source. m_source does not own the object, which
    // now belongs to the runtime.
    m_source = source.get();
    formrt::setRandomSource(std::move(source));
}

ScriptedRandomScope::~ScriptedRandomScope()
{
    formrt::setRandomSource(nullptr);
}

ErrorRecorder::ErrorRecorder()
{
    // The reporter holds this recorder's address, so the destructor takes it out before the lists
    // go. Both lists grow together, and one index names one error in each.
    formrt::setErrorReporter([this](const QString &handler, const QString &message) {
        handlers << handler;
        messages << message;
    });
}

ErrorRecorder::~ErrorRecorder()
{
    formrt::setErrorReporter(nullptr);
}

QImage puzzlePicture()
{
    return QImage(QStringLiteral(":/picture.jpg")).convertToFormat(QImage::Format_RGB32);
}

QImage pieceTile(int piece)
{
    // Pieces run down the columns, five to each: piece 7 is in column 1, row 2, so its tile starts
    // at 50,100.
    return puzzlePicture().copy((piece / 5) * 50, (piece % 5) * 50, 50, 50);
}

QImage shownTile(int piece)
{
    return pieceTile(piece).copy(0, 0, 46, 46);
}

QList<float> goldenDraws()
{
    QList<float> values;
    // Each k/32 is exact in a float, from 0.03125 up to 0.90625, so no rounding blurs the
    // sequence.
    for (int k = 1; k <= 29; ++k)
        values << static_cast<float>(k) / 32.0f;
    return values;
}

QList<float> inOrderThenOneSixteenth()
{
    QList<float> values(29, 0.0f);
    values << 0.0625f;
    return values;
}

char *toString(const Drop &drop)
{
    // QTest::toString allocates the text, and QTest frees it after printing.
    return QTest::toString(
        QStringLiteral("cell %1 from %2 at %3, %4")
            .arg(drop.index)
            .arg(drop.source ? drop.source->codeName() : QStringLiteral("nothing"))
            .arg(drop.x)
            .arg(drop.y));
}

DropRecorder::DropRecorder(formrt::ControlArrayBase &array)
{
    // The handler writes through this, so the recorder must outlive any drop raised on the array.
    array.bindDragDrop(
        [this](qint16 Index, formrt::Control &Source, formrt::Twips X, formrt::Twips Y) {
            drops << Drop { Index, &Source, X, Y };
        });
}

QImage renderedDrawingArea(const formrt::PictureBox &box)
{
    QWidget *widget = box.widget();
    const QPixmap shot = widget->grab(box.contentsArea());
    // The same format as shownTile gives, so the two can be compared directly.
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

BoardSnapshot::BoardSnapshot(const TestForm &form)
{
    for (qint16 i = 0; i < 30; ++i) {
        cells << form.Picture2(i).canvas();
        trayImages << form.Picture3(i).canvas();
        slotVisible << form.Picture3(i).Visible();
        slotTags << form.Picture3(i).Tag();
    }
    text = form.Text1(0).Text();
}
