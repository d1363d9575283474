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
#include "runtime/picture_file.h"
#include "runtime/text_box.h"

#include <QColor>
#include <QSize>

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

    // A picture of the player's own, from a file: the size it is cut to (the hidden picture's,
    // in pixels), the colour that shows under its transparent parts, and the words of the ways
    // in. In the texts %1 stands for the file's name, %2 for the reason it gives no picture.
    struct PlayersPicture
    {
        QSize size;
        QColor background;
        QString chooserTitle;
        QString kindName;
        QString newPicture;
        // The message box, and the line on stderr, about a file that gives no picture.
        QString refused;
        QString refusedLine;
        // A dropped address that names no file of this computer.
        QString notAFile;
        QString notAFileLine;
    };
    static PlayersPicture playersPicture();
    // Why a file gives no picture, in the player's words and in the words of the line on stderr.
    struct Reason
    {
        QString message;
        QString line;
    };
    static Reason pictureFault(formrt::PictureFault fault, const QByteArray &missingFormat);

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
