// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_WHOLE_PICTURE_H
#define MOZARO_WHOLE_PICTURE_H

namespace Ui {
class Mozaro;
}

namespace formrt {
class Form;
}

// The whole picture at a glance: the key H shows in every empty board cell, faintly, the part of
// the picture that the cell's piece shows there once placed, and hides it again. It starts
// hidden and stays as it is through new deals until H is pressed again. It acts from outside the
// form's events, as the keyboard's play does, and tells a screen reader each time.
class WholePicture
{
public:
    WholePicture(formrt::Form &form, const Ui::Mozaro &design);

private:
    void toggle();

    formrt::Form &m_form;
};

#endif
