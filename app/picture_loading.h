// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_PICTURE_LOADING_H
#define MOZARO_PICTURE_LOADING_H

#include "runtime/picture.h"
#include "runtime/picture_file.h"

#include <QByteArray>

#include <future>

// A picture of the player's own, read from its file and cut to the puzzle's picture, for the
// screens the program shows on: at the picture's size, and at twice it as well when a screen has
// more device pixels than pixels. At start-up the file is read and decoded on a second thread
// while the window is made.
class PictureLoading
{
public:
    struct Result
    {
        formrt::Picture picture;
        formrt::PictureFault fault = formrt::PictureFault::None;
        QByteArray missingFormat;
    };

    // Reads and decodes the file now.
    static Result load(const QByteArray &path);

    // Starts reading and decoding the file on a second thread, or here when no thread can be
    // made. The application must exist: it knows the screens.
    explicit PictureLoading(const QByteArray &path);
    // Waits for the picture, once.
    Result take();

private:
    std::future<Result> m_result;
};

#endif
