// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "rules/mozaro.h"

#include "runtime/conversions.h"
#include "runtime/random_numbers.h"

using namespace formrt;

namespace {

const char16_t *const SuccessText = u"Правилно подреден пъзел!";

} // namespace

Mozaro::Mozaro() : Ui::Mozaro(static_cast<formrt::Form &>(*this))
{
    bindLoad([this] { Form_Load(); });
    Command1.bindClick([this](qint16 Index) { Command1_Click(Index); });
    Picture2.bindDragDrop([this](qint16 Index, Control &Source, Twips X, Twips Y) {
        Picture2_DragDrop(Index, Source, X, Y);
    });
}

void Mozaro::Form_Load()
{
    Randomize();
    BuildBoard();
}

void Mozaro::BuildBoard()
{
    // Anchor cell 0 on the hidden picture and give it the size of one piece; the cells loaded
    // next copy that size.
    Picture2(0).SetLeft(Picture1.Left());
    Picture2(0).SetTop(Picture1.Top());
    const qint32 W = ToInteger32(Picture1.Width()) / 6;
    const qint32 H = ToInteger32(Picture1.Height()) / 5;
    Picture2(0).SetWidth(static_cast<Twips>(W));
    Picture2(0).SetHeight(static_cast<Twips>(H));

    // Load cells 1 to 29 over their pieces, and bring each tray slot level with its cell.
    for (qint16 i = 1; i <= 29; ++i) {
        Picture2.Load(i);
        PieceIndex = i;
        PieceOffset();
        Picture2(i).SetTop(Picture2(0).Top() + OffsetY);
        Picture3(i).SetTop(Picture2(i).Top());
        Picture2(i).SetLeft(Picture2(0).Left() + OffsetX);
        Picture2(i).SetVisible(true);
    }

    // Number the cells.
    for (qint16 i = 0; i <= 29; ++i) {
        Picture2(i).SetToolTipText(ToText(i));
        Picture2(i).SetTag(ToText(i));
    }

    // Deal: draw the pieces one by one out of the pool List2(0) into List2(1).
    List2(0).Clear();
    for (qint16 i = 0; i <= 29; ++i)
        List2(0).AddItem(ToText(i));
    List2(1).Clear();
    while (List2(0).ListCount() > 1) {
        const float r = Rnd();
        const qint16 L = List2(0).ListCount();
        // r has at most 24 significant bits, so r × 1000 is exact in double precision.
        const qint32 n = ToInteger32(CheckedProduct(static_cast<double>(r), 1000.0));
        const qint16 k = ToInteger16(n % static_cast<qint32>(L));
        List2(1).AddItem(List2(0).List(k));
        List2(0).RemoveItem(k);
    }
    List2(1).AddItem(List2(0).List(0));
    List2(0).RemoveItem(0);

    // Paint every tray slot with its dealt piece.
    for (qint16 j = 0; j <= 29; ++j) {
        PieceIndex = ToInteger16(Val(List2(1).List(j)));
        PieceOffset();
        Picture3(j).PaintPicture(Picture1.Picture(), 0, 0, Omitted, Omitted, OffsetX, OffsetY,
            Picture2(0).Width(), Picture2(0).Height());
        Picture3(j).SetToolTipText(ToText(PieceIndex));
        Picture3(j).SetTag(ToText(PieceIndex));
    }
}

void Mozaro::PieceOffset()
{
    const qint16 column = PieceIndex / 5;
    const qint16 row = PieceIndex % 5;
    OffsetX = CheckedProduct(static_cast<float>(column), Picture2(0).Width());
    OffsetY = CheckedProduct(static_cast<float>(row), Picture2(0).Height());
}

void Mozaro::Picture2_DragDrop(
    qint16 Index, Control &Source, [[maybe_unused]] Twips X, [[maybe_unused]] Twips Y)
{
    // The drop is accepted only when the cell's tag and the dropped control's tag are the same
    // text: same length, same characters, nothing trimmed or read as a number.
    const QString cellTag = Picture2(Index).Tag();
    const QString sourceTag = Source.Tag();
    if (cellTag != sourceTag)
        return;

    // The slot leaves the tray first; then its piece is painted into the cell.
    Source.SetVisible(false);
    PieceIndex = Index;
    PieceOffset();
    Picture2(Index).PaintPicture(Picture1.Picture(), 0, 0, Omitted, Omitted, OffsetX, OffsetY,
        Picture2(0).Width(), Picture2(0).Height());
    CheckCompletion();
}

void Mozaro::CheckCompletion()
{
    bool slotVisible = false;
    for (qint16 n = 1; n <= 30; ++n) {
        if (Picture3(n - 1).Visible())
            slotVisible = true;
    }
    if (!slotVisible)
        Text1(0).SetText(QString::fromUtf16(SuccessText));
}

void Mozaro::Command1_Click(qint16 Index)
{
    if (Index != 0)
        return;
    ResetBoard();
    Text1(0).SetText(QString());
}

void Mozaro::ResetBoard()
{
    // Take the loaded cells away with their pieces and bring every slot back to the tray.
    for (qint16 i = 1; i <= 29; ++i) {
        Picture2.Unload(i);
        Picture3(i).SetVisible(true);
    }
    Picture2(0).Cls();
    Picture3(0).SetVisible(true);
    BuildBoard();
}
