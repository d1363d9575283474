// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_DESIGN_H
#define MOZARO_DESIGN_H

#include "runtime/application.h"
#include "runtime/command_button.h"
#include "runtime/control_array.h"
#include "runtime/label.h"
#include "runtime/list_box.h"
#include "runtime/picture_box.h"
#include "runtime/text_box.h"

namespace formrt {
class Form;
}

namespace Ui {

// The designed window: every control of the form with its place, size and settings, as the
// player finds them before the form's Load event runs. The members are made in this order, so
// a later control lies over an earlier one.
class Mozaro
{
public:
    explicit Mozaro(formrt::Form &form);

    // The program's names and the settings of the whole application, the window's font among
    // them.
    static formrt::ApplicationSettings applicationSettings();

    // The key that shows the whole picture faintly in the empty cells, and hides it again, and
    // what a screen reader is told as it does.
    struct WholePictureKey
    {
        quint32 keyCode;
        QString shown;
        QString hidden;
    };
    static WholePictureKey wholePictureKey();

    formrt::PictureBox Picture1;
    formrt::ControlArray<formrt::Label> Label1;
    formrt::ControlArray<formrt::CommandButton> Command1;
    formrt::ControlArray<formrt::PictureBox> Picture2;
    formrt::ControlArray<formrt::PictureBox> Picture3;
    formrt::ControlArray<formrt::TextBox> Text1;
    formrt::ControlArray<formrt::ListBox> List2;

private:
    void setupUi(formrt::Form &form);
};

} // namespace Ui

#endif
