// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The fuzzer's target: any bytes decoded as a picture at the two sizes the game asks for. Whatever
// the bytes, the decoder gives either both pictures, each exactly of its size and opaque, or a
// reason and none; anything else aborts, as a crash does.
#include "runtime/picture_file.h"

#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Pictures of text (SVG) lay out fonts, which need an application of the GUI.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const std::vector<QSize> sizes { QSize(300, 250), QSize(600, 500) };
    const formrt::DecodedPicture decoded = formrt::decodePicture(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), sizes, Qt::white);
    if (decoded.fault != formrt::PictureFault::None) {
        if (!decoded.images.empty())
            std::abort();
        return 0;
    }
    if (decoded.images.size() != sizes.size())
        std::abort();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (decoded.images[i].size() != sizes[i]
            || decoded.images[i].format() != QImage::Format_RGB32)
            std::abort();
    }
    return 0;
}
