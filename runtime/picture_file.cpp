// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/picture_file.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace formrt {

namespace {

    std::atomic<PictureFileReadHook> readHook { nullptr };

    PictureFault openFault(int error)
    {
        switch (error) {
        case ELOOP:
            return PictureFault::LinkLoop;
        case ENOENT:
        case ENOTDIR:
            return PictureFault::Missing;
        case EACCES:
        case EPERM:
            return PictureFault::NotPermitted;
        case ENXIO:
            return PictureFault::NotAFile;
        default:
            return PictureFault::ReadFailed;
        }
    }

    bool sameState(const struct stat &a, const struct stat &b)
    {
        return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
            && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }

    // The memory that Qt's readers may take for one picture: a picture at the pixel limit with
    // 16 bits to each of four channels (8 bytes a pixel), and room for a decoder's own rows.
    constexpr int AllocationLimitMiB = 640;
    static_assert(MaxPicturePixels * 8 / (1024 * 1024) < AllocationLimitMiB);

    // Qt's readers say what they find wrong with a picture in lines of their own. Some of it
    // is that pixels are missing: the JPEG library fills what the data does not hold with grey
    // and only says so, and Qt's reader gives that picture as read. Those lines are counted on
    // the thread that decodes, so that such a picture is refused; and none of the readers'
    // lines is passed on, since the program says in one line of its own why a file gives no
    // picture. The readers' categories are kept on for warnings whatever the logging rules say,
    // or the count would miss them.
    bool isReaderCategory(const char *name)
    {
        const QLatin1StringView category(name);
        for (const char *reader : { "qt.gui.imageio", "qt.imageformats", "qt.svg" }) {
            if (category.startsWith(QLatin1StringView(reader)))
                return true;
        }
        return false;
    }

    thread_local int missingPixelsTold = 0;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
    QtMessageHandler nextHandler = nullptr;

    void keepReadersHeard(QLoggingCategory *category)
    {
        if (previousFilter)
            previousFilter(category);
        if (isReaderCategory(category->categoryName()))
            category->setEnabled(QtWarningMsg, true);
    }

    void noteReaders(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && isReaderCategory(context.category)) {
            if (message.contains(QLatin1StringView("premature end"), Qt::CaseInsensitive)
                || message.contains(QLatin1StringView("bad Huffman code")))
                ++missingPixelsTold;
            return;
        }
        if (nextHandler)
            nextHandler(type, context, message);
    }

    // Reads the picture, or nothing when the reader fails or says that pixels are missing.
    bool readWholly(QImageReader &reader, QImage &read)
    {
        const int told = missingPixelsTold;
        return reader.read(&read) && !read.isNull() && missingPixelsTold == told;
    }

    // The format that the first bytes show, for the formats whose readers come in packages of
    // their own; empty for any other.
    QByteArray formatByMagic(const QByteArray &bytes)
    {
        if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
            return "webp";
        if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))
            return "tiff";
        QByteArray head = bytes.left(4096);
        if (head.startsWith("\xEF\xBB\xBF"))
            head.remove(0, 3);
        head = head.trimmed();
        if ((head.startsWith("<?xml") || head.startsWith("<svg") || head.startsWith("<!"))
            && head.contains("<svg"))
            return "svg";
        return {};
    }

    quint32 bigEndian(const QByteArray &bytes, qsizetype at, int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | quint8(bytes[at + i]);
        return value;
    }

    // Whether a JPEG runs to its end marker: its segments are walked by their lengths (so that a
    // thumbnail's end marker inside one is not taken for the picture's), and its coded data
    // scanned to the next marker, where a 0xFF byte is followed by one that is neither 0 (a
    // stuffed byte) nor a restart marker.
    bool jpegIsWhole(const QByteArray &bytes)
    {
        const qsizetype n = bytes.size();
        qsizetype i = 2;
        while (i + 1 < n) {
            if (quint8(bytes[i]) != 0xFF) {
                ++i;
                continue;
            }
            const quint8 marker = quint8(bytes[i + 1]);
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            if (marker == 0xD9)
                return true;
            if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                i += 2;
                continue;
            }
            if (i + 3 >= n)
                return false;
            const quint32 length = bigEndian(bytes, i + 2, 2);
            if (length < 2)
                return false;
            i += 2 + length;
            if (marker != 0xDA)
                continue;
            // From one 0xFF to the next: the coded data of a photograph is megabytes long.
            while (i + 1 < n) {
                const void *found = std::memchr(bytes.constData() + i, 0xFF, size_t(n - 1 - i));
                if (!found) {
                    i = n - 1;
                    break;
                }
                i = static_cast<const char *>(found) - bytes.constData();
                const quint8 next = quint8(bytes[i + 1]);
                if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
                    break;
                ++i;
            }
        }
        return false;
    }

    // Whether a PNG's chunks, each within the bytes, run to its end chunk.
    bool pngIsWhole(const QByteArray &bytes)
    {
        const qsizetype n = bytes.size();
        qsizetype i = 8;
        while (i + 12 <= n) {
            const qint64 length = bigEndian(bytes, i, 4);
            if (length > 0x7FFFFFFF || i + 12 + length > n)
                return false;
            if (bytes.mid(i + 4, 4) == "IEND")
                return true;
            i += 12 + length;
        }
        return false;
    }

    // Whether a GIF holds its first picture whole: its blocks are walked, each run of data
    // blocks to its terminator, up to the end of the first picture's data. The pictures after
    // it are never shown, so they may be cut.
    bool gifIsWhole(const QByteArray &bytes)
    {
        const qsizetype n = bytes.size();
        const auto colourTable = [](quint8 flags) {
            return flags & 0x80 ? 3 << ((flags & 7) + 1) : 0;
        };
        // Steps over a run of data blocks, each a length byte and that many bytes; false when
        // the bytes end first.
        const auto skipBlocks = [&bytes, n](qsizetype &i) {
            while (i < n) {
                const quint8 length = quint8(bytes[i]);
                ++i;
                if (length == 0)
                    return true;
                i += length;
            }
            return false;
        };
        if (n < 13)
            return false;
        qsizetype i = 13 + colourTable(quint8(bytes[10]));
        while (i < n) {
            const quint8 kind = quint8(bytes[i]);
            if (kind == 0x21) {
                i += 2;
                if (!skipBlocks(i))
                    return false;
            } else if (kind == 0x2C) {
                if (i + 10 > n)
                    return false;
                i += 10 + colourTable(quint8(bytes[i + 9])) + 1;
                return skipBlocks(i);
            } else {
                return false;
            }
        }
        return false;
    }

    // Whether an uncompressed BMP holds all the rows its header says it has. (Its run-length
    // compressed kinds end where their codes say, which Qt's reader follows.)
    bool bmpIsWhole(const QByteArray &bytes)
    {
        const auto little = [&bytes](qsizetype at, int count) {
            quint32 value = 0;
            for (int i = count - 1; i >= 0; --i)
                value = value << 8 | quint8(bytes[at + i]);
            return value;
        };
        if (bytes.size() < 26)
            return false;
        const quint32 dataAt = little(10, 4);
        const quint32 headerSize = little(14, 4);
        qint64 width, height, bits, compression;
        if (headerSize == 12) {
            width = little(18, 2);
            height = little(20, 2);
            bits = little(24, 2);
            compression = 0;
        } else {
            if (bytes.size() < 34)
                return false;
            width = qint32(little(18, 4));
            height = qint32(little(22, 4));
            bits = little(28, 2);
            compression = little(30, 4);
        }
        // Uncompressed rows (0), or rows of fields given by masks (3, 6).
        if (compression != 0 && compression != 3 && compression != 6)
            return true;
        // A header that says more than the limits was not the one Qt's reader read.
        if (std::abs(width) > MaxPictureSide || std::abs(height) > MaxPictureSide || bits > 64)
            return false;
        const qint64 rowBytes = (std::abs(width) * bits + 31) / 32 * 4;
        return qint64(dataAt) + rowBytes * std::abs(height) <= bytes.size();
    }

    bool isWhole(const QByteArray &format, const QByteArray &bytes)
    {
        if (format == "jpeg" || format == "jpg")
            return jpegIsWhole(bytes);
        if (format == "png")
            return pngIsWhole(bytes);
        if (format == "gif")
            return gifIsWhole(bytes);
        if (format == "bmp")
            return bmpIsWhole(bytes);
        return true;
    }

    // What the reader is asked for one size: either the whole picture at the scale of the cut
    // and the cut from that (wholeScaled, scaledClip), done by the decoder, or the cut from the
    // picture as stored (clip) scaled to the size (scaled). Sizes and rectangles are the stored
    // picture's, before the reader turns it.
    struct ReadPlan
    {
        QSize wholeScaled;
        QRect scaledClip;
        QRect clip;
        QSize scaled;
    };

    QSize transposed(QSize size, bool swap)
    {
        return swap ? size.transposed() : size;
    }
    QRect transposed(QRect rect, bool swap)
    {
        return swap ? QRect(rect.y(), rect.x(), rect.height(), rect.width()) : rect;
    }

    // The cut for a target of T pixels from an oriented picture of W × H: the scale
    // s = max(T.w / W, T.h / H) makes the picture cover T, and the centred T / s of it is cut.
    // A centred rectangle stays centred when the picture is turned or mirrored, so only its
    // axes follow the turn.
    ReadPlan planRead(QSize stored, bool swap, QSize target, bool decoderCuts)
    {
        const QSize oriented = transposed(stored, swap);
        const double w = oriented.width(), h = oriented.height();
        const double s = std::max(target.width() / w, target.height() / h);
        ReadPlan plan;
        const QSize whole(std::max(target.width(), int(std::lround(std::min(w * s, 1e9)))),
            std::max(target.height(), int(std::lround(std::min(h * s, 1e9)))));
        if (decoderCuts && whole.width() <= 4 * target.width()
            && whole.height() <= 4 * target.height()) {
            plan.wholeScaled = transposed(whole, swap);
            const QRect cut((whole.width() - target.width()) / 2,
                (whole.height() - target.height()) / 2, target.width(), target.height());
            plan.scaledClip = transposed(cut, swap);
            return plan;
        }
        const int cw = std::clamp(int(std::lround(target.width() / s)), 1, oriented.width());
        const int ch = std::clamp(int(std::lround(target.height() / s)), 1, oriented.height());
        const QRect cut((oriented.width() - cw) / 2, (oriented.height() - ch) / 2, cw, ch);
        plan.clip = transposed(cut, swap);
        plan.scaled = transposed(target, swap);
        return plan;
    }

    // The format of the pictures whose first bytes say it beyond doubt; empty for any other.
    QByteArray formatOfSignature(const QByteArray &bytes)
    {
        if (bytes.startsWith("\xFF\xD8\xFF"))
            return "jpeg";
        if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
            return "png";
        if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
            return "gif";
        return {};
    }

    // A reader of the bytes, which turns the picture as it says. The format is told to the
    // reader when the first bytes say it, so that it opens that reader alone instead of loading
    // every image plugin of Qt's in turn; for any other the reader finds the format from the
    // bytes.
    void startReader(QImageReader &reader, const QByteArray &bytes)
    {
        if (const QByteArray format = formatOfSignature(bytes); !format.isEmpty()) {
            reader.setFormat(format);
            // Otherwise Qt's reader asks each of its plugins whether it reads that format.
            reader.setAutoDetectImageFormat(false);
        } else {
            reader.setDecideFormatFromContent(true);
        }
        reader.setAutoTransform(true);
    }

    // The picture as read, opaque over the background and exactly of the target's size.
    QImage finished(const QImage &read, QSize target, const QColor &background)
    {
        QImage opaque;
        if (read.hasAlphaChannel()) {
            opaque = QImage(read.size(), QImage::Format_RGB32);
            opaque.fill(background);
            QPainter painter(&opaque);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(0, 0, read);
        } else {
            opaque = read.convertToFormat(QImage::Format_RGB32);
        }
        if (opaque.size() != target)
            opaque = opaque.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return opaque.convertToFormat(QImage::Format_RGB32);
    }

    // The picture read for one size by a reader that cuts it itself, in its decoder or after;
    // null when the reader fails.
    QImage readCut(
        const QByteArray &bytes, QSize stored, bool swap, QSize target, const QColor &background)
    {
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        QImageReader reader(&device);
        startReader(reader, bytes);
        const bool decoderCuts = reader.supportsOption(QImageIOHandler::ScaledSize)
            && reader.supportsOption(QImageIOHandler::ScaledClipRect);
        const ReadPlan plan = planRead(stored, swap, target, decoderCuts);
        if (plan.wholeScaled.isValid()) {
            reader.setScaledSize(plan.wholeScaled);
            reader.setScaledClipRect(plan.scaledClip);
        } else {
            reader.setClipRect(plan.clip);
            reader.setScaledSize(plan.scaled);
        }
        QImage read;
        if (!readWholly(reader, read))
            return {};
        return finished(read, target, background);
    }

    // The format that QImage scales smoothly as it is: any other it first converts to one of
    // these, a copy of the whole part scaled. Pixels of 16 bits a channel keep them.
    QImage::Format scalingFormat(const QImage &image)
    {
        const bool deep = image.depth() > 32;
        if (image.hasAlphaChannel())
            return deep ? QImage::Format_RGBA64_Premultiplied : QImage::Format_ARGB32_Premultiplied;
        return deep ? QImage::Format_RGBX64 : QImage::Format_RGB32;
    }

    // The whole picture, turned, for readers that decode it whole whatever they are asked:
    // read once and cut for every size. It is converted once, in place where the pixels keep
    // their size, to a format that is scaled without a copy, so that each cut can stand on the
    // picture's own memory.
    QImage readWhole(const QByteArray &bytes)
    {
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        QImageReader reader(&device);
        startReader(reader, bytes);
        QImage read;
        if (!readWholly(reader, read))
            return {};
        read.convertTo(scalingFormat(read));
        return read;
    }

    // The cut for one size from the whole picture, scaled from a view of its memory rather
    // than from a copy of the part.
    QImage cutFrom(const QImage &whole, QSize target, const QColor &background)
    {
        const QRect cut = planRead(whole.size(), false, target, false).clip;
        const uchar *first = whole.constBits() + qsizetype(cut.y()) * whole.bytesPerLine()
            + qsizetype(cut.x()) * (whole.depth() / 8);
        QImage part(first, cut.width(), cut.height(), whole.bytesPerLine(), whole.format());
        part.setColorTable(whole.colorTable());
        return finished(part.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            target, background);
    }

    // Reads the file open at fd: a regular file within the limit, whole, unchanged while read.
    PictureFileContents readOpenFile(int fd)
    {
        PictureFileContents contents;
        struct stat before = {};
        if (::fstat(fd, &before) != 0) {
            contents.fault = PictureFault::ReadFailed;
            return contents;
        }
        if (!S_ISREG(before.st_mode)) {
            contents.fault = PictureFault::NotAFile;
            return contents;
        }
        if (before.st_size > MaxPictureFileBytes) {
            contents.fault = PictureFault::TooLarge;
            return contents;
        }
        if (before.st_size == 0) {
            contents.fault = PictureFault::Empty;
            return contents;
        }
        if (const PictureFileReadHook hook = readHook.load())
            hook(fd);

        // One byte more than the file had is asked for, so that a file that grew shows it.
        const qsizetype wanted = qsizetype(before.st_size) + 1;
        QByteArray bytes(wanted, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < wanted) {
            const ssize_t count = ::read(fd, bytes.data() + got, size_t(wanted - got));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                contents.fault = PictureFault::ReadFailed;
                return contents;
            }
            if (count == 0)
                break;
            got += count;
        }
        struct stat after = {};
        if (::fstat(fd, &after) != 0) {
            contents.fault = PictureFault::ReadFailed;
            return contents;
        }
        if (got != before.st_size || !sameState(before, after)) {
            contents.fault = PictureFault::Changed;
            return contents;
        }
        bytes.resize(got);
        contents.bytes = std::move(bytes);
        return contents;
    }

} // namespace

void setPictureFileReadHook(PictureFileReadHook hook)
{
    readHook.store(hook);
}

PictureFileContents readPictureFile(const QByteArray &path)
{
    PictureFileContents contents;
    if (path.isEmpty() || path.contains('\0')) {
        contents.fault = PictureFault::Missing;
        return contents;
    }
    int fd;
    do
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        contents.fault = openFault(errno);
        return contents;
    }
    contents = readOpenFile(fd);
    ::close(fd);
    return contents;
}

DecodedPicture decodePicture(
    const QByteArray &bytes, const std::vector<QSize> &sizes, const QColor &background)
{
    static const bool limited = [] {
        QImageReader::setAllocationLimit(AllocationLimitMiB);
        // The program's own handler of messages is in place by now (the application's set-up
        // makes it): the readers' lines are taken before it.
        previousFilter = QLoggingCategory::installFilter(keepReadersHeard);
        nextHandler = qInstallMessageHandler(noteReaders);
        return true;
    }();
    Q_UNUSED(limited);

    DecodedPicture decoded;
    auto refuse = [&decoded](PictureFault fault) {
        decoded.images.clear();
        decoded.fault = fault;
        return decoded;
    };

    // What the bytes are, and how large the picture says it is, from its header alone.
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader header(&device);
    startReader(header, bytes);
    if (!header.canRead()) {
        const QByteArray format = formatByMagic(bytes);
        if (!format.isEmpty() && !QImageReader::supportedImageFormats().contains(format)) {
            decoded.missingFormat = format;
            return refuse(PictureFault::MissingReader);
        }
        return refuse(PictureFault::UnknownFormat);
    }
    const QByteArray format = header.format();
    const QSize stored = header.size();
    if (!stored.isValid() || stored.isEmpty())
        return refuse(PictureFault::Damaged);
    // A vector picture is drawn at the size the cut needs, whatever size it says it has.
    const bool vector = format == "svg" || format == "svgz";
    if (!vector
        && (stored.width() > MaxPictureSide || stored.height() > MaxPictureSide
            || qint64(stored.width()) * stored.height() > MaxPicturePixels))
        return refuse(PictureFault::TooManyPixels);
    // Qt's readers of JPEG, GIF and BMP give what they decoded of a picture cut short, and say
    // nothing of it; its reader of PNG says so, but only as it decodes.
    if (!isWhole(format, bytes))
        return refuse(PictureFault::Damaged);
    const bool swap = header.transformation().testFlag(QImageIOHandler::TransformationRotate90);

    // Readers that cannot clip decode the whole picture for any size, so it is decoded once.
    const bool readerCuts = vector || header.supportsOption(QImageIOHandler::ClipRect);
    QImage whole;
    for (const QSize &target : sizes) {
        if (target.isEmpty()) {
            decoded.images.emplace_back();
            continue;
        }
        if (!readerCuts && whole.isNull()) {
            whole = readWhole(bytes);
            if (whole.isNull())
                return refuse(PictureFault::Damaged);
        }
        QImage image = readerCuts ? readCut(bytes, stored, swap, target, background)
                                  : cutFrom(whole, target, background);
        if (image.isNull())
            return refuse(PictureFault::Damaged);
        decoded.images.push_back(std::move(image));
    }
    return decoded;
}

} // namespace formrt
