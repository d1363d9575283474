// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_PICTURE_OPENER_H
#define MOZARO_PICTURE_OPENER_H

#include "app/picture_loading.h"

#include <QByteArray>
#include <QList>

class Mozaro;
class QUrl;

// The ways a player brings a picture of their own: a file named at start-up (on the command
// line, or by a file manager's "Open with"), Ctrl+O and the file chooser, and a file dropped on
// the window. None is an event of the form: each enters from outside it, as the keyboard's play
// does, puts the file's picture in place of the hidden one and then clicks the clear button, so
// that the form's own code deals anew. A file that gives no picture is refused, in one line on
// stderr and a message, and the game goes on as it was.
class PictureOpener
{
public:
    explicit PictureOpener(Mozaro &form);
    PictureOpener(const PictureOpener &) = delete;
    PictureOpener &operator=(const PictureOpener &) = delete;

    // Before the form is first shown: the game starts with the file's picture, or, when the file
    // gives none, with its own, and the refusal shows once the window is there.
    void startWith(const QByteArray &path, PictureLoading::Result loaded);

    // While the game is played: the picture of the file, and a new deal.
    void open(const QByteArray &path);
    // Ctrl+O: a carried piece goes back, then the player may choose a file.
    void choose();
    // What a drop on the window brings: the first address, if it names a file of this computer.
    void dropped(const QList<QUrl> &urls);

private:
    void refuse(const QByteArray &path, const PictureLoading::Result &loaded);

    Mozaro &m_form;
};

#endif
