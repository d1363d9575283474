// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/jpeg_decoder.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace formrt {

namespace {

    // The library reports a fatal error by calling error_exit, which must not return: it jumps
    // back to where the decoding started.
    struct ErrorManager
    {
        jpeg_error_mgr library;
        std::jmp_buf back;
    };

    [[noreturn]] void leave(j_common_ptr info)
    {
        std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->back, 1);
    }

    void stayQuiet(j_common_ptr, int) { }

    // Decodes into image, which is left null when the data is no JPEG the library can read.
    // Kept apart from the objects with destructors, which longjmp would skip.
    void decode(const uchar *data, unsigned long size, QImage &image)
    {
        jpeg_decompress_struct info {};
        ErrorManager errors {};
        info.err = jpeg_std_error(&errors.library);
        errors.library.error_exit = leave;
        errors.library.emit_message = stayQuiet;
        if (setjmp(errors.back)) {
            jpeg_destroy_decompress(&info);
            image = QImage();
            return;
        }
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, size);
        jpeg_read_header(&info, TRUE);
        // Straight into the 32-bit pixels Qt keeps in memory as B, G, R, then an unused byte.
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
            QImage::Format_RGB32);
        if (image.isNull()) {
            jpeg_destroy_decompress(&info);
            return;
        }
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
    }

} // namespace

QImage decodeJpeg(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // A resource stored uncompressed is read in place; anything else is read into memory.
    const qint64 size = file.size();
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray read = mapped ? QByteArray() : file.readAll();
    const auto *data = mapped ? mapped : reinterpret_cast<const uchar *>(read.constData());
    const auto length = static_cast<unsigned long>(mapped ? size : read.size());
    if (length == 0)
        return QImage();
    QImage image;
    decode(data, length, image);
    return image;
}

} // namespace formrt
