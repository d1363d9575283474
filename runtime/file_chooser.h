// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_FILE_CHOOSER_H
#define MOZARO_FILE_CHOOSER_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace formrt {

// What the chooser of a file to open shows: its title, which a screen reader reads as its name,
// and the kind of files it lists, by a name and the patterns of their file names.
struct FileChoice
{
    QString title;
    QString kindName;
    QStringList patterns;
};

// Lets the user choose an existing file to open, in Qt's own file chooser (never the desktop's,
// whose looks and keys the program cannot answer for), over the parent window and modal to it,
// in the program's language. It starts in the user's pictures folder (XDG_PICTURES_DIR) when
// there is one, else in the home folder, and leaves nothing behind: Qt's chooser would keep its
// history, its side bar and the last folder in the settings that all Qt programs of the user
// share. Gives the chosen file's path as its bytes, or nothing when the user closed the chooser.
std::optional<QByteArray> chooseFile(QWidget *parent, const FileChoice &choice);

} // namespace formrt

#endif
