// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// The embedded picture, its rendition at twice the resolution and the window icon, read back
// from the program's resources: their bytes must be the files the window expects, and Qt must
// decode them.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <cstdlib>

namespace {

// The JPEG constants hold only a marker's second byte. The first is 0xff in each case, which is
// why the framing test compares with 0xff00u | Soi.
constexpr quint8 Soi = 0xd8;
constexpr quint8 Eoi = 0xd9;
constexpr quint8 Sos = 0xda;
constexpr quint8 App0 = 0xe0;
// App0 and App15 bound the range of application markers. pictureSegments counts App0 apart and
// lumps the rest of the range together.
constexpr quint8 App15 = 0xef;
constexpr quint8 Com = 0xfe;
constexpr quint8 Sof0 = 0xc0;

constexpr int IconSize = 32;
// A directory of 6 bytes and one entry of 16 come before the image, so it starts at 22. This and
// the offsets built on it hold only for an icon file with a single image.
constexpr int IcoImageOffset = 6 + 16;
constexpr int IcoHeaderSize = 40;
constexpr int IcoPaletteEntries = 256;
// Palette entries take 4 bytes each, so the colour indices start at 22 + 40 + 1024 = 1086.
constexpr int IcoColourOffset = IcoImageOffset + IcoHeaderSize + IcoPaletteEntries * 4;
// A pixel takes one byte and a row of 32 needs no padding, so the mask starts at 1086 + 1024 =
// 2110.
constexpr int IcoMaskOffset = IcoColourOffset + IconSize * IconSize;
// 32 pixels at one bit each make 4 bytes, which already meets the 4-byte boundary that bitmap rows
// are padded to.
constexpr int IcoMaskRowSize = 4;

// Reads a number stored with its most significant byte first, as JPEG does: the bytes 01 2c give 1
// * 256 + 44 = 300. A size above 4 would shift the first bytes out of the 32 bits, and the caller
// has to make sure that offset + size stays within the array.
quint32 bigEndian(const QByteArray &bytes, qsizetype offset, int size)
{
    quint32 value = 0;
    // The cast to quint8 matters where char is signed: without it a byte such as 0xff would widen
    // to -1 and set all the higher bits of the value.
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// The counterpart of bigEndian for the icon, whose fields store the least significant byte first.
// It walks from the last byte down, so the byte at offset ends up lowest: 00 04 00 00 gives 0x400
// = 1024. The same limits on offset and size apply.
quint32 littleEndian(const QByteArray &bytes, qsizetype offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// A marker segment of a JPEG file: its marker byte and what follows its length field.
struct Segment
{
    quint8 marker;
    // Two bytes shorter than the length field says, because that length counts itself. The offsets
    // in pictureFields_data count from the start of this array.
    QByteArray payload;
};

// The segments from the start of image up to and including the start of scan. Returns an empty
// list when the framing is broken.
QList<Segment> headerSegments(const QByteArray &jpeg)
{
    QList<Segment> segments;
    // The start of image is a bare marker without a length field, so it is stepped over unread;
    // pictureFileFraming compares it separately.
    qsizetype at = 2;
    // A marker and its length field need four bytes. Running out of them, or finding another byte
    // where a marker is due, leaves the loop for the empty list below.
    while (at + 4 <= jpeg.size() && quint8(jpeg.at(at)) == 0xff) {
        const quint8 marker = quint8(jpeg.at(at + 1));
        const qsizetype length = bigEndian(jpeg, at + 2, 2);
        // A length below 2 could not even cover its own field. The second test refuses a segment
        // that runs past the end of the data, for which mid() would quietly return a shorter
        // payload.
        if (length < 2 || at + 2 + length > jpeg.size())
            return {};
        segments.append({ marker, jpeg.mid(at + 4, length - 2) });
        // The length counts from its own field, so only the two marker bytes are added: a segment
        // with 14 bytes of payload has the length 16 and takes up 18 bytes.
        at += 2 + length;
        // Compressed data follows the start of scan and has no length fields, so the walk has to
        // end here.
        if (marker == Sos)
            return segments;
    }
    return {};
}

// The offset of the first marker after the start of scan's header, skipping stuffed bytes
// (FF 00) and restart markers inside the entropy-coded data.
qsizetype firstMarkerAfterScan(const QByteArray &jpeg)
{
    // Works out where headerSegments stopped: 2 bytes for the start of image, then for each
    // segment 4 bytes of marker and length field plus its payload. A broken header gives no
    // segments and would leave the search starting at 2, so the caller checks the list first.
    qsizetype at = 2;
    for (const Segment &segment : headerSegments(jpeg))
        at += 4 + segment.payload.size();
    // A marker takes two bytes, so a lone 0xff as the last byte of the data is not reported.
    for (; at + 1 < jpeg.size(); ++at) {
        if (quint8(jpeg.at(at)) != 0xff)
            continue;
        const quint8 next = quint8(jpeg.at(at + 1));
        // The codes 0xd0 to 0xd7 are the restart markers. Stepping on by a single byte after a
        // skipped pair is enough, since neither 0x00 nor a restart code can be taken for the 0xff
        // of a new marker.
        if (next != 0x00 && (next < 0xd0 || next > 0xd7))
            return at;
    }
    return -1;
}

// Returns the first match and does not itself check that it is the only one; for the picture, the
// counts in pictureSegments do that. A marker that is absent gives an empty payload, so callers
// must check the size before they read fields from it.
Segment onlySegment(const QList<Segment> &segments, quint8 marker)
{
    for (const Segment &segment : segments) {
        if (segment.marker == marker)
            return segment;
    }
    return { marker, {} };
}

// A resource that cannot be opened and one without content both give an empty array. Callers treat
// the two alike, as a failure.
QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class tst_Assets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void pictureFileFraming();
    void pictureSegments();
    // Qt Test pairs a slot with the one of the same name ending in _data, and runs it once for
    // each row added there.
    void pictureFields_data();
    void pictureFields();
    void pictureComment();
    void pictureDecodesWithDistinctPieces();
    void doublePictureIsTheSameScene();

    void iconFields_data();
    void iconFields();
    void iconPalette();
    void iconDecodesWithMaskAsAlpha();

private:
    // Both arrays are filled in initTestCase and only read after that, so the tests do not depend
    // on the order they run in.
    QByteArray m_jpeg;
    QByteArray m_ico;
};

// Qt Test runs this once before the other slots and skips them all if it fails, so they can take
// it that neither array is empty.
void tst_Assets::initTestCase()
{
    m_jpeg = readResource(QStringLiteral(":/picture.jpg"));
    m_ico = readResource(QStringLiteral(":/mozaro.ico"));
    QVERIFY2(!m_jpeg.isEmpty(), "the picture is not linked into the program's resources");
    QVERIFY2(!m_ico.isEmpty(), "the icon is not linked into the program's resources");
}

void tst_Assets::pictureFileFraming()
{
    QCOMPARE(m_jpeg.size(), 16016);
    QCOMPARE(bigEndian(m_jpeg, 0, 2), 0xff00u | Soi);

    // After the scan nothing comes but the end of image, and the end of image ends the file.
    QVERIFY(!headerSegments(m_jpeg).isEmpty());
    // The end of image is two bytes long. Another table or a second scan after the first would put
    // a marker earlier than this and fail the comparison.
    QCOMPARE(firstMarkerAfterScan(m_jpeg), m_jpeg.size() - 2);
    QCOMPARE(bigEndian(m_jpeg, m_jpeg.size() - 2, 2), 0xff00u | Eoi);
}

void tst_Assets::pictureSegments()
{
    const QList<Segment> segments = headerSegments(m_jpeg);
    QVERIFY(!segments.isEmpty());

    // The JFIF header comes first and carries no thumbnail bytes.
    QCOMPARE(segments.first().marker, App0);
    // The length is given because the identifier ends in a zero byte, which belongs to the five
    // bytes compared. Without it the constructor would stop at that byte.
    QCOMPARE(segments.first().payload.left(5), QByteArray("JFIF\0", 5));
    // Identifier 5, version 2, unit 1, two densities of 2 each and two thumbnail sides of 1 each
    // make 14; thumbnail pixels would come on top of that.
    QCOMPARE(segments.first().payload.size(), 14);

    int jfif = 0, otherApplication = 0, comments = 0, baselineFrames = 0, otherFrames = 0,
        scans = 0;
    // Segments that match no branch, such as the quantisation and Huffman tables, are passed over.
    // The codes 0xc4, 0xc8 and 0xcc lie among the start-of-frame markers without being frames, so
    // they are left out of that count.
    for (const Segment &segment : segments) {
        const quint8 m = segment.marker;
        if (m == App0)
            ++jfif;
        else if (m > App0 && m <= App15)
            ++otherApplication;
        else if (m == Com)
            ++comments;
        else if (m == Sof0)
            ++baselineFrames;
        // Every other start of frame: extended, progressive, lossless, hierarchical, arithmetic.
        else if (m >= 0xc1 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc)
            ++otherFrames;
        else if (m == Sos)
            ++scans;
    }
    QCOMPARE(jfif, 1);
    QCOMPARE(otherApplication, 0);
    QCOMPARE(comments, 1);
    QCOMPARE(baselineFrames, 1);
    QCOMPARE(otherFrames, 0);
    // headerSegments stops at the first start of scan, so this can never exceed 1. That no second
    // scan follows is shown by pictureFileFraming.
    QCOMPARE(scans, 1);
    // Sample precision 1, height 2, width 2 and component count 1 make 6 bytes. Each of the three
    // components adds 3: its number, its sampling factors and its quantisation table.
    QCOMPARE(onlySegment(segments, Sof0).payload.size(), 6 + 3 * 3);
}

// A row picks a file, a segment and a field inside that segment's payload. The streamed values
// must have exactly the types of the columns, hence the u suffix on the expected numbers.
void tst_Assets::pictureFields_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<quint8>("marker");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("expected");

    // The first five bytes of the payload are the identifier, so the version starts at 5.
    QTest::newRow("picture: JFIF version is 1.01")
        << QStringLiteral(":/picture.jpg") << App0 << 5 << 2 << 0x0101u;
    QTest::newRow("picture: density is counted in dots per inch")
        << QStringLiteral(":/picture.jpg") << App0 << 7 << 1 << 1u;
    QTest::newRow("picture: horizontal density is 72")
        << QStringLiteral(":/picture.jpg") << App0 << 8 << 2 << 72u;
    QTest::newRow("picture: vertical density is 72")
        << QStringLiteral(":/picture.jpg") << App0 << 10 << 2 << 72u;
    QTest::newRow("picture: thumbnail is 0 wide")
        << QStringLiteral(":/picture.jpg") << App0 << 12 << 1 << 0u;
    QTest::newRow("picture: thumbnail is 0 high")
        << QStringLiteral(":/picture.jpg") << App0 << 13 << 1 << 0u;
    QTest::newRow("picture: samples have 8 bits")
        << QStringLiteral(":/picture.jpg") << Sof0 << 0 << 1 << 8u;
    QTest::newRow("picture: image is 250 lines high")
        << QStringLiteral(":/picture.jpg") << Sof0 << 1 << 2 << 250u;
    QTest::newRow("picture: image is 300 samples wide")
        << QStringLiteral(":/picture.jpg") << Sof0 << 3 << 2 << 300u;
    QTest::newRow("picture: image has three components")
        << QStringLiteral(":/picture.jpg") << Sof0 << 5 << 1 << 3u;
    // One read takes in two bytes: the component number 0x01 and the sampling factors 0x22,
    // horizontal in the high half and vertical in the low. The third byte of each component, its
    // table number, is not compared, so the next ones start at 9 and 12.
    QTest::newRow("picture: Y is component 1, sampled 2 x 2")
        << QStringLiteral(":/picture.jpg") << Sof0 << 6 << 2 << 0x0122u;
    QTest::newRow("picture: Cb is component 2, sampled 1 x 1")
        << QStringLiteral(":/picture.jpg") << Sof0 << 9 << 2 << 0x0211u;
    QTest::newRow("picture: Cr is component 3, sampled 1 x 1")
        << QStringLiteral(":/picture.jpg") << Sof0 << 12 << 2 << 0x0311u;
    // The second file has to carry the same header fields, with only the height and the width
    // doubled.
    QTest::newRow("double: JFIF version is 1.01")
        << QStringLiteral(":/picture@2x.jpg") << App0 << 5 << 2 << 0x0101u;
    QTest::newRow("double: density is counted in dots per inch")
        << QStringLiteral(":/picture@2x.jpg") << App0 << 7 << 1 << 1u;
    QTest::newRow("double: horizontal density is 72")
        << QStringLiteral(":/picture@2x.jpg") << App0 << 8 << 2 << 72u;
    QTest::newRow("double: vertical density is 72")
        << QStringLiteral(":/picture@2x.jpg") << App0 << 10 << 2 << 72u;
    QTest::newRow("double: thumbnail is 0 wide")
        << QStringLiteral(":/picture@2x.jpg") << App0 << 12 << 1 << 0u;
    QTest::newRow("double: thumbnail is 0 high")
        << QStringLiteral(":/picture@2x.jpg") << App0 << 13 << 1 << 0u;
    QTest::newRow("double: samples have 8 bits")
        << QStringLiteral(":/picture@2x.jpg") << Sof0 << 0 << 1 << 8u;
    QTest::newRow("double: image is 500 lines high")
        << QStringLiteral(":/picture@2x.jpg") << Sof0 << 1 << 2 << 500u;
    QTest::newRow("double: image is 600 samples wide")
        << QStringLiteral(":/picture@2x.jpg") << Sof0 << 3 << 2 << 600u;
    QTest::newRow("double: image has three components")
        << QStringLiteral(":/picture@2x.jpg") << Sof0 << 5 << 1 << 3u;
    QTest::newRow("double: Y is component 1, sampled 2 x 2")
        << QStringLiteral(":/picture@2x.jpg") << Sof0 << 6 << 2 << 0x0122u;
    QTest::newRow("double: Cb is component 2, sampled 1 x 1")
        << QStringLiteral(":/picture@2x.jpg") << Sof0 << 9 << 2 << 0x0211u;
    QTest::newRow("double: Cr is component 3, sampled 1 x 1")
        << QStringLiteral(":/picture@2x.jpg") << Sof0 << 12 << 2 << 0x0311u;
}

// Reads the file afresh for each row, because the rows cover two files and m_jpeg holds only one
// of them.
void tst_Assets::pictureFields()
{
    QFETCH(QString, file);
    QFETCH(quint8, marker);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(quint32, expected);

    const Segment segment = onlySegment(headerSegments(readResource(file)), marker);
    // Keeps bigEndian within the payload. A missing file, broken framing and an absent marker all
    // arrive here as an empty payload and fail at this line.
    QVERIFY(segment.payload.size() >= offset + size);
    QCOMPARE(bigEndian(segment.payload, offset, size), expected);
}

void tst_Assets::pictureComment()
{
    const QByteArray comment = onlySegment(headerSegments(m_jpeg), Com).payload;
    // Latin-1 turns each byte into one character, so nothing is lost before the comparison at the
    // end. Strict mode makes QUrl refuse a malformed address, where its default mode would try to
    // mend it.
    const QUrl address(QString::fromLatin1(comment), QUrl::StrictMode);
    QVERIFY2(address.isValid(), comment.constData());
    QCOMPARE(address.scheme(), QStringLiteral("https"));
    // A reserved domain, so the address can never lead anywhere real.
    QVERIFY2(address.host().endsWith(QStringLiteral(".example")), comment.constData());
    // Written back in encoded form, the address must equal the comment byte for byte, so the
    // comment can hold nothing besides the address.
    QCOMPARE(address.toString(QUrl::FullyEncoded).toLatin1(), comment);
}

void tst_Assets::pictureDecodesWithDistinctPieces()
{
    // In this format a scan line is an array of QRgb, which the casts in the loop below rely on.
    // An image that fails to load is null and is caught by the size check.
    const QImage picture =
        QImage(QStringLiteral(":/picture.jpg")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(300, 250));

    // Any two of the 30 pieces of 50 × 50 pixels must differ visibly: on average by more than
    // a few levels a channel, or a careful player could not tell them apart.
    constexpr int Piece = 50;
    QList<QImage> pieces;
    // Pieces are stored row by row, so the number in a failure message is row * 6 + column: piece
    // 13 is row 2, column 1, both counted from 0.
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 6; ++column)
            pieces.append(picture.copy(column * Piece, row * Piece, Piece, Piece));
    }
    // Starting b after a compares each pair once, 30 * 29 / 2 = 435 pairs, and never a piece with
    // itself.
    for (qsizetype a = 0; a < pieces.size(); ++a) {
        for (qsizetype b = a + 1; b < pieces.size(); ++b) {
            qint64 difference = 0;
            for (int y = 0; y < Piece; ++y) {
                const auto *lineA = reinterpret_cast<const QRgb *>(pieces.at(a).constScanLine(y));
                const auto *lineB = reinterpret_cast<const QRgb *>(pieces.at(b).constScanLine(y));
                for (int x = 0; x < Piece; ++x) {
                    difference += std::abs(qRed(lineA[x]) - qRed(lineB[x]))
                        + std::abs(qGreen(lineA[x]) - qGreen(lineB[x]))
                        + std::abs(qBlue(lineA[x]) - qBlue(lineB[x]));
                }
            }
            // A piece has 50 * 50 * 3 = 7500 channel values, so a total difference of 30000 gives
            // exactly 4.0, which still fails.
            const double perChannel = double(difference) / (Piece * Piece * 3);
            QVERIFY2(perChannel > 4.0,
                qPrintable(QStringLiteral("pieces %1 and %2 differ by %3 a channel")
                               .arg(a)
                               .arg(b)
                               .arg(perChannel)));
        }
    }
}

// The rendition at twice the resolution shows the same scene in the same place: each block of
// 2 × 2 of its pixels comes near the picture's pixel there. Only the grain, made at each one's
// own pixels, sets them apart (2.0 levels a channel on average); the scene moved by one pixel
// of the picture differs by 4.0.
void tst_Assets::doublePictureIsTheSameScene()
{
    const QImage picture =
        QImage(QStringLiteral(":/picture.jpg")).convertToFormat(QImage::Format_RGB32);
    const QImage doubled =
        QImage(QStringLiteral(":/picture@2x.jpg")).convertToFormat(QImage::Format_RGB32);
    // The loop reads up to 2 * x + 1 and 2 * y + 1, which for the last pixel (299, 249) is (599,
    // 499), so the sizes have to match first.
    QCOMPARE(doubled.size(), picture.size() * 2);

    double difference = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Sums of four samples, averaged only when they are compared. Dividing by 4.0 keeps
            // the quarters: a sum of 401 counts as 100.25 and not as 100.
            int red = 0, green = 0, blue = 0;
            for (const QPoint &at : { QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1) }) {
                const QRgb sample = doubled.pixel(2 * x + at.x(), 2 * y + at.y());
                red += qRed(sample);
                green += qGreen(sample);
                blue += qBlue(sample);
            }
            difference += std::abs(red / 4.0 - qRed(pixel)) + std::abs(green / 4.0 - qGreen(pixel))
                + std::abs(blue / 4.0 - qBlue(pixel));
        }
    }
    const double perChannel = difference / (picture.width() * picture.height() * 3);
    // The limit lies midway between the 2.0 that the grain accounts for and the 4.0 of a scene
    // moved by one pixel.
    QVERIFY2(perChannel < 3.0,
        qPrintable(QStringLiteral("the two renditions differ by %1 a channel").arg(perChannel)));
}

void tst_Assets::iconFields_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("expected");

    // 40 + 1024 + 1024 + 128 = 2216, the whole file but for the 22 bytes of directory and entry.
    const quint32 imageSize =
        IcoHeaderSize + IcoPaletteEntries * 4 + IconSize * IconSize + IcoMaskRowSize * IconSize;
    // Unlike the picture's rows, these offsets count from the start of the file.
    QTest::newRow("directory: reserved word is 0") << 0 << 2 << 0u;
    QTest::newRow("directory: type is icon") << 2 << 2 << 1u;
    QTest::newRow("directory: one image") << 4 << 2 << 1u;
    QTest::newRow("entry: 32 wide") << 6 << 1 << 32u;
    QTest::newRow("entry: 32 high") << 7 << 1 << 32u;
    QTest::newRow("entry: colour count 0 stands for 256") << 8 << 1 << 0u;
    QTest::newRow("entry: one plane") << 10 << 2 << 1u;
    QTest::newRow("entry: 8 bits a pixel") << 12 << 2 << 8u;
    QTest::newRow("entry: image size covers header, palette, colours and mask")
        << 14 << 4 << imageSize;
    QTest::newRow("entry: image follows the directory") << 18 << 4 << quint32(IcoImageOffset);
    QTest::newRow("bitmap: BITMAPINFOHEADER") << IcoImageOffset << 4 << quint32(IcoHeaderSize);
    QTest::newRow("bitmap: 32 wide") << IcoImageOffset + 4 << 4 << 32u;
    QTest::newRow("bitmap: 64 high, colours and mask") << IcoImageOffset + 8 << 4 << 64u;
    QTest::newRow("bitmap: one plane") << IcoImageOffset + 12 << 2 << 1u;
    QTest::newRow("bitmap: 8 bits a pixel") << IcoImageOffset + 14 << 2 << 8u;
    QTest::newRow("bitmap: uncompressed") << IcoImageOffset + 16 << 4 << 0u;
    QTest::newRow("bitmap: all 256 palette entries stored") << IcoImageOffset + 32 << 4 << 0u;
}

void tst_Assets::iconFields()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(quint32, expected);

    // The exact size, 2110 + 128 = 2238 bytes, is checked in each row before the read, so that
    // littleEndian stays within the data.
    QCOMPARE(m_ico.size(), IcoMaskOffset + IcoMaskRowSize * IconSize);
    QCOMPARE(littleEndian(m_ico, offset, size), expected);
}

void tst_Assets::iconPalette()
{
    QCOMPARE(m_ico.size(), IcoMaskOffset + IcoMaskRowSize * IconSize);
    // Reads all four bytes of an entry, which puts blue lowest and the reserved byte in the top
    // eight bits, where the last loop looks for it.
    const auto paletteColour = [this](int index) {
        return littleEndian(m_ico, IcoImageOffset + IcoHeaderSize + index * 4, 4);
    };

    QSet<int> usedIndices;
    QSet<quint32> usedColours;
    for (int i = 0; i < IconSize * IconSize; ++i) {
        // The cast keeps indices from 128 up from turning negative where char is signed.
        const int index = quint8(m_ico.at(IcoColourOffset + i));
        usedIndices.insert(index);
        usedColours.insert(paletteColour(index));
    }
    QCOMPARE(usedIndices.size(), 18);
    // The same count as for the indices shows that no two used entries hold the same colour.
    QCOMPARE(usedColours.size(), 18);

    // Unused entries are black, with the reserved byte 0 in every entry.
    for (int index = 0; index < IcoPaletteEntries; ++index) {
        if (!usedIndices.contains(index))
            QCOMPARE(paletteColour(index), 0u);
        QCOMPARE(paletteColour(index) >> 24, 0u);
    }
}

void tst_Assets::iconDecodesWithMaskAsAlpha()
{
    QImageReader reader(QStringLiteral(":/mozaro.ico"));
    QCOMPARE(reader.imageCount(), 1);
    const QImage decoded = reader.read();
    QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(decoded.size(), QSize(IconSize, IconSize));
    QVERIFY(decoded.hasAlphaChannel());
    // Puts the alpha in the top eight bits and the colour, not multiplied by it, in the lower 24,
    // so that each can be compared on its own.
    const QImage icon = decoded.convertToFormat(QImage::Format_ARGB32);

    // Rows are stored bottom first. A set mask bit is a transparent pixel, and its colour is
    // black so that drawing through the mask leaves the background untouched; every other
    // pixel shows its palette colour, fully opaque.
    int transparent = 0;
    for (int y = 0; y < IconSize; ++y) {
        const int storedRow = IconSize - 1 - y;
        for (int x = 0; x < IconSize; ++x) {
            // A mask byte covers eight pixels with the leftmost in its highest bit: x = 10 is
            // found in byte 1 of the row, at bit 7 - 2 = 5.
            const quint8 maskByte =
                quint8(m_ico.at(IcoMaskOffset + storedRow * IcoMaskRowSize + x / 8));
            const bool masked = (maskByte >> (7 - x % 8)) & 1;
            const int index = quint8(m_ico.at(IcoColourOffset + storedRow * IconSize + x));
            // Entries are stored blue, green, red, so read little-endian they are 0xRRGGBB.
            const quint32 rgb = littleEndian(m_ico, IcoImageOffset + IcoHeaderSize + index * 4, 3);
            const QRgb pixel = icon.pixel(x, y);
            if (masked) {
                ++transparent;
                QCOMPARE(qAlpha(pixel), 0);
                QCOMPARE(rgb, 0u);
            } else {
                QCOMPARE(qAlpha(pixel), 255);
                QCOMPARE(quint32(pixel & 0x00ffffff), rgb);
            }
        }
    }
    // The hamburger stands on a transparent ground: the corners are clear, the middle is not.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(IconSize - 1, IconSize - 1)), 0);
    QCOMPARE(qAlpha(icon.pixel(IconSize / 2, IconSize / 2)), 255);
    // Both branches of the loop must have run; a mask all clear or all set would have tested only
    // one of them.
    QVERIFY(transparent > 0 && transparent < IconSize * IconSize);
}

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// after it.
QTEST_MAIN(tst_Assets)
#include "tst_assets.moc"
