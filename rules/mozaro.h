// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_MOZARO_H
#define MOZARO_MOZARO_H

#include "design/design.h"
#include "rules/whole_picture.h"
#include "runtime/form.h"

// The puzzle: the form's own code. At start-up it builds the board over the hidden picture and
// deals the pieces into the two trays; a tray slot dropped on its own cell leaves the tray and
// its piece shows in the cell; the clear button takes everything back and deals anew.
//
// The order of the bases matters: the form is made first and destroyed last, since the
// designed controls join it as they are made and leave it as they are destroyed.
class Mozaro : public formrt::Form, public Ui::Mozaro
{
public:
    Mozaro();

protected:
    // Handlers of the form's Load, the clear button's Click and the board cells' DragDrop.
    void Form_Load();
    void Command1_Click(qint16 Index);
    void Picture2_DragDrop(qint16 Index, formrt::Control &Source, formrt::Twips X, formrt::Twips Y);

    void BuildBoard();
    void ResetBoard();
    void PieceOffset();
    void CheckCompletion();

    // The piece being handled, and its left and top in the source picture, in twips, as
    // PieceOffset leaves them.
    qint16 PieceIndex = 0;
    formrt::Twips OffsetX = 0;
    formrt::Twips OffsetY = 0;

private:
    // Beside the form's code, with the keyboard's play.
    WholePicture m_wholePicture { *this, *this };
};

#endif
