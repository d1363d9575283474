// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/picture_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using formrt::PictureFault;

namespace {

// Makes a row's file in a folder of its own, and gives the bytes of its path.
using MakeFile = std::function<QByteArray(const QByteArray &folder)>;

// A colour expected at a point given as fractions of a picture's width and height.
struct Sample
{
    double x;
    double y;
    QColor colour;
};
using Samples = std::vector<Sample>;

const QColor Red(220, 20, 20), Green(20, 200, 20), Blue(20, 20, 220), Yellow(230, 220, 20);
const QColor Background(255, 0, 255);
const std::vector<QSize> Sizes { QSize(300, 250), QSize(600, 500) };

// The centres of the four quarters: top left, top right, bottom left, bottom right.
Samples quartersOf(const QColor &a, const QColor &b, const QColor &c, const QColor &d)
{
    return { { 0.25, 0.25, a }, { 0.75, 0.25, b }, { 0.25, 0.75, c }, { 0.75, 0.75, d } };
}
Samples everywhere(const QColor &colour)
{
    Samples samples;
    for (const double y : { 0.0, 0.5, 0.999 })
        for (const double x : { 0.0, 0.5, 0.999 })
            samples.push_back({ x, y, colour });
    return samples;
}

QImage quarters(
    QSize size, const std::array<QColor, 4> &colours, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, QImage::Format_ARGB32);
    const int w = size.width(), h = size.height();
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, w / 2, h / 2, colours[0]);
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, colours[1]);
    painter.fillRect(0, h / 2, w / 2, h - h / 2, colours[2]);
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, colours[3]);
    painter.end();
    return image.convertToFormat(format);
}
QImage shownQuarters(QSize size = QSize(60, 50))
{
    return quarters(size, { Red, Green, Blue, Yellow });
}

// Vertical bands across a picture, each of a width and a colour.
QImage bands(int height, const std::vector<std::pair<int, QColor>> &widths)
{
    int width = 0;
    for (const auto &band : widths)
        width += band.first;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    int x = 0;
    for (const auto &[w, colour] : widths) {
        painter.fillRect(x, 0, w, height, colour);
        x += w;
    }
    return image;
}

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot write the test's %s picture: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

QByteArray committed(const char *name)
{
    QFile file(QStringLiteral(MOZARO_TEST_PICTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the test picture %s", name);
    return file.readAll();
}

// Writes a file by the bytes of its name, which need be no UTF-8.
QByteArray writeFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        qFatal("cannot write %s", path.constData());
    ::close(fd);
    return path;
}

// A fixture that cannot be made ends the run: the rows after it would say nothing true.
void made(bool ok, const char *what)
{
    if (!ok)
        qFatal("cannot make the test's file: %s: %s", what, strerror(errno));
}

MakeFile fileOf(QByteArray bytes, QByteArray name = "picture")
{
    return [bytes = std::move(bytes), name = std::move(name)](
               const QByteArray &folder) { return writeFile(folder + '/' + name, bytes); };
}

MakeFile named(QByteArray path)
{
    return [path = std::move(path)](const QByteArray &) { return path; };
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &body)
{
    QByteArray chunk;
    const auto put32 = [&chunk](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char(value >> shift));
    };
    put32(quint32(body.size()));
    chunk.append(type).append(body);
    // The chunk's CRC-32 over its type and body, as PNG defines it.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : type + body) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(crc ^ 0xFFFFFFFFu);
    return chunk;
}

// A PNG whose header claims width × height pixels of 8-bit RGB, with one row of data.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header;
    for (const quint32 value : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char(value >> shift));
    header.append("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(QByteArray(4, '\0')).mid(4)) + pngChunk("IEND", {});
}

QByteArray svg(const QByteArray &size, const QByteArray &viewBox, const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + size
        + " viewBox=\"" + viewBox + "\" shape-rendering=\"crispEdges\">\n" + body + "\n</svg>\n";
}
const QByteArray SvgQuarters =
    "<rect width=\"30\" height=\"25\" fill=\"#dc1414\"/>"
    "<rect x=\"30\" width=\"30\" height=\"25\" fill=\"#14c814\"/>"
    "<rect y=\"25\" width=\"30\" height=\"25\" fill=\"#1414dc\"/>"
    "<rect x=\"30\" y=\"25\" width=\"30\" height=\"25\" fill=\"#e6dc14\"/>";

// The picture of the file, as the game reads one: the file, then its bytes decoded.
formrt::DecodedPicture readAndDecode(const QByteArray &path)
{
    const formrt::PictureFileContents contents = formrt::readPictureFile(path);
    if (contents.fault != PictureFault::None) {
        formrt::DecodedPicture decoded;
        decoded.fault = contents.fault;
        return decoded;
    }
    return formrt::decodePicture(contents.bytes, Sizes, Background);
}

// Reads a file as a user with no rights to it would: as root, whom permissions do not stop,
// in a child process that has become the unprivileged user "nobody" (65534).
PictureFault readAsNobody(const QByteArray &path)
{
    if (::geteuid() != 0)
        return formrt::readPictureFile(path).fault;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        // The refusal comes before any memory is taken, which a child of a process with threads
        // may not do.
        ::_exit(int(formrt::readPictureFile(path).fault));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? PictureFault(WEXITSTATUS(status)) : PictureFault::ReadFailed;
}

void compareSamples(const std::vector<QImage> &images, const Samples &samples, int tolerance)
{
    for (const QImage &image : images) {
        for (const Sample &sample : samples) {
            const QPoint at(int(sample.x * image.width()), int(sample.y * image.height()));
            const QColor seen = image.pixelColor(at);
            const int off = std::max({ std::abs(seen.red() - sample.colour.red()),
                std::abs(seen.green() - sample.colour.green()),
                std::abs(seen.blue() - sample.colour.blue()) });
            QVERIFY2(off <= tolerance,
                qPrintable(QStringLiteral("%1 × %2 at (%3, %4): %5, expected %6")
                               .arg(image.width())
                               .arg(image.height())
                               .arg(at.x())
                               .arg(at.y())
                               .arg(seen.name(), sample.colour.name())));
        }
    }
}

// What the hook does to the file that is being read.
enum class Change { None, Grow, Shrink, Touch };
Change g_change = Change::None;
QByteArray g_changedPath;

void changeFile(int)
{
    switch (g_change) {
    case Change::None:
        break;
    case Change::Grow: {
        const int fd = ::open(g_changedPath.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        QCOMPARE(::write(fd, "more", 4), ssize_t(4));
        ::close(fd);
        break;
    }
    case Change::Shrink:
        QCOMPARE(::truncate(g_changedPath.constData(), 10), 0);
        break;
    case Change::Touch: {
        // A rewrite of the same size shows in the time of the last change, set here to a time
        // apart from the file's own, since a rewrite within one tick of the clock would not.
        const struct timespec times[2] = { { 0, UTIME_OMIT }, { 1000000000, 0 } };
        QCOMPARE(::utimensat(AT_FDCWD, g_changedPath.constData(), times, 0), 0);
        break;
    }
    }
}

long maxResidentKiB()
{
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

Q_DECLARE_METATYPE(MakeFile)
Q_DECLARE_METATYPE(PictureFault)
Q_DECLARE_METATYPE(Samples)
Q_DECLARE_METATYPE(Change)

class tst_PictureFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void memoryStaysSmall_data();
    void memoryStaysSmall();
    void files_data();
    void files();
    void changedWhileRead_data();
    void changedWhileRead();
    void readWhileAnotherWrites_data();
    void readWhileAnotherWrites();
    void pluginFormats_data();
    void pluginFormats();
    void decodesOnAnotherThread();
    void readersSayNothingOfTheirOwn();

private:
    QTemporaryDir m_root;
    QTemporaryDir m_noPlugins;
    bool m_pluginsHidden = false;
};

void tst_PictureFile::initTestCase()
{
    QVERIFY(m_root.isValid());
    // The run named picture_file_without_plugins looks for Qt's image plugins in an empty folder.
    m_pluginsHidden = qEnvironmentVariableIsSet("MOZARO_HIDE_IMAGE_PLUGINS");
    if (m_pluginsHidden) {
        QCoreApplication::setLibraryPaths({ m_noPlugins.path() });
        QVERIFY(!QImageReader::supportedImageFormats().contains("jpeg"));
    }
}

void tst_PictureFile::memoryStaysSmall_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PictureFault>("fault");
    QTest::newRow("a PNG claiming 40,000 × 40,000")
        << pngClaiming(40000, 40000) << PictureFault::TooManyPixels;
    QTest::newRow("a PNG claiming 8,193 × 8,192, a row over the pixel limit")
        << pngClaiming(8193, 8192) << PictureFault::TooManyPixels;
    QTest::newRow("a PNG claiming 32,768 × 1, a side over the limit")
        << pngClaiming(32768, 1) << PictureFault::TooManyPixels;
    // Scaled whole to cover 600 × 500, it would be 1,000,000 × 500 pixels.
    QTest::newRow("a JPEG of 16,000 × 8 is cut before it is scaled")
        << encoded(bands(8, { { 7990, Red }, { 20, Green }, { 7990, Blue } }), "jpeg", 95)
        << PictureFault::None;
}

// A picture too large is refused from its header, and a long thin one is cut before it is
// scaled: neither takes memory for the pixels of a large picture. This runs first, while the
// process's peak of memory is still low enough to show a jump.
void tst_PictureFile::memoryStaysSmall()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PictureFault, fault);
    const long before = maxResidentKiB();
    const formrt::DecodedPicture decoded = formrt::decodePicture(bytes, Sizes, Background);
    QCOMPARE(decoded.fault, fault);
    QCOMPARE(decoded.images.size(), fault == PictureFault::None ? Sizes.size() : 0);
    QCOMPARE_LT(maxResidentKiB() - before, 32 * 1024);
}

void tst_PictureFile::files_data()
{
    QTest::addColumn<MakeFile>("make");
    QTest::addColumn<PictureFault>("fault");
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<int>("tolerance");
    const auto refused = [](const char *name, MakeFile make, PictureFault fault) {
        QTest::newRow(name) << std::move(make) << fault << Samples() << 0;
    };
    const auto taken = [](const char *name, MakeFile make, Samples samples, int tolerance) {
        QTest::newRow(name) << std::move(make) << PictureFault::None << std::move(samples)
                            << tolerance;
    };
    const QByteArray png = encoded(shownQuarters(), "png");
    const QByteArray jpeg = encoded(shownQuarters(QSize(600, 500)), "jpeg", 95);

    refused("a missing file", named("/nonexistent/picture.jpg"), PictureFault::Missing);
    refused(
        "a link to nothing",
        [](const QByteArray &folder) {
            const QByteArray link = folder + "/picture.png";
            made(::symlink("nothing.png", link.constData()) == 0, "symlink");
            return link;
        },
        PictureFault::Missing);
    refused(
        "a link loop",
        [](const QByteArray &folder) {
            const QByteArray a = folder + "/a.png", b = folder + "/b.png";
            made(::symlink("b.png", a.constData()) == 0, "symlink");
            made(::symlink("a.png", b.constData()) == 0, "symlink");
            return a;
        },
        PictureFault::LinkLoop);
    refused(
        "a folder", [](const QByteArray &folder) { return folder; }, PictureFault::NotAFile);
    refused(
        "a FIFO with no writer",
        [](const QByteArray &folder) {
            const QByteArray fifo = folder + "/picture.png";
            made(::mkfifo(fifo.constData(), 0644) == 0, "mkfifo");
            return fifo;
        },
        PictureFault::NotAFile);
    refused("/dev/zero", named("/dev/zero"), PictureFault::NotAFile);
    refused(
        "/dev/stdin on an empty pipe",
        [](const QByteArray &) {
            // Standard input becomes a pipe whose writer stays open and writes nothing, where a
            // read would wait for ever.
            static int ends[2] = { -1, -1 };
            if (ends[0] < 0) {
                made(::pipe(ends) == 0, "pipe");
                made(::dup2(ends[0], 0) == 0, "dup2");
            }
            return QByteArray("/dev/stdin");
        },
        PictureFault::NotAFile);
    refused(
        "a socket",
        [](const QByteArray &folder) {
            const QByteArray path = folder + "/picture.png";
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            made(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0, "bind");
            made(::listen(fd, 1) == 0, "listen");
            return path;
        },
        PictureFault::NotAFile);
    refused("an empty file", fileOf({}), PictureFault::Empty);
    refused(
        "a file of 256 MiB and a byte, refused before it is read",
        [png](const QByteArray &folder) {
            const QByteArray path = writeFile(folder + "/large.png", png);
            made(::truncate(path.constData(), formrt::MaxPictureFileBytes + 1) == 0, "truncate");
            return path;
        },
        PictureFault::TooLarge);
    refused("text named .jpg", fileOf("This is a note, not a picture.\n", "note.jpg"),
        PictureFault::UnknownFormat);
    refused("a JPEG cut short", fileOf(jpeg.left(jpeg.size() / 2)), PictureFault::Damaged);
    refused("a JPEG without its end marker", fileOf(jpeg.chopped(2)), PictureFault::Damaged);
    refused("a PNG cut short", fileOf(png.left(png.size() - 20)), PictureFault::Damaged);
    refused("a PNG without its end chunk", fileOf(png.chopped(12)), PictureFault::Damaged);
    refused("a PNG whose header says 0 × 50",
        fileOf(png.left(16) + QByteArray(4, '\0') + png.mid(20)), PictureFault::Damaged);
    refused("a GIF whose first frame is cut short", fileOf(committed("animated.gif").left(1000)),
        PictureFault::Damaged);
    {
        const QByteArray bmp = encoded(shownQuarters(), "bmp");
        refused("a BMP cut short", fileOf(bmp.left(bmp.size() * 3 / 4)), PictureFault::Damaged);
        taken("a BMP", fileOf(bmp), quartersOf(Red, Green, Blue, Yellow), 0);
    }
    taken("a GIF whose second frame is cut short shows its first",
        fileOf(committed("animated.gif").left(1500)), quartersOf(Red, Green, Blue, Yellow), 24);
    refused("a JPEG's start marker alone", fileOf("\xFF\xD8\xFF"), PictureFault::Damaged);

    taken("a 1 × 1 picture fills each size with its colour",
        fileOf(encoded(quarters(QSize(1, 1), { Green, Green, Green, Green }), "png")),
        everywhere(Green), 0);
    taken("a 10,000 × 1 picture gives the colour of its centre",
        fileOf(encoded(bands(1, { { 4995, Red }, { 10, Green }, { 4995, Blue } }), "png")),
        everywhere(Green), 0);
    taken("a wide picture gives its middle",
        fileOf(encoded(bands(250, { { 300, Red }, { 300, Green }, { 300, Blue } }), "png")),
        everywhere(Green), 0);
    taken("a 1-bit picture gives its middle",
        fileOf(encoded(bands(50, { { 60, Qt::black }, { 60, Qt::white }, { 60, Qt::black } })
                           .convertToFormat(QImage::Format_Mono),
            "png")),
        everywhere(Qt::white), 0);
    taken("a tall picture gives its middle",
        fileOf(encoded(bands(250, { { 300, Red }, { 300, Green }, { 300, Blue } })
                           .transformed(QTransform().rotate(90)),
            "png")),
        everywhere(Green), 0);
    // 1,800 × 1,000 is scaled in the decoder to 450 × 250, of which the middle 300 are cut.
    {
        QImage wide = bands(1000, { { 300, Red }, { 1200, Green }, { 300, Blue } });
        QPainter(&wide).drawImage(300, 0, shownQuarters(QSize(1200, 1000)));
        Samples samples = quartersOf(Red, Green, Blue, Yellow);
        samples.push_back({ 0.02, 0.25, Red });
        samples.push_back({ 0.98, 0.75, Yellow });
        taken("a large JPEG gives its middle, cut as it is decoded",
            fileOf(encoded(wide, "jpeg", 95)), samples, 24);
    }
    taken("a picture of the sizes' shape is shown whole", fileOf(jpeg),
        quartersOf(Red, Green, Blue, Yellow), 24);
    taken("bytes after a JPEG's end marker are left", fileOf(jpeg + "trailing"),
        quartersOf(Red, Green, Blue, Yellow), 24);
    {
        Samples samples = quartersOf(Red, Green, Blue, Yellow);
        samples.push_back({ 0.08, 0.5, Qt::white });
        samples.push_back({ 0.2, 0.25, Red });
        taken("a JPEG turned by its orientation is shown upright", fileOf(committed("turned.jpg")),
            samples, 24);
    }
    taken("a CMYK JPEG", fileOf(committed("cmyk.jpg")), quartersOf(Red, Green, Blue, Yellow), 40);
    taken("a progressive JPEG", fileOf(committed("progressive.jpg")),
        quartersOf(Red, Green, Blue, Yellow), 24);
    taken("an animated GIF shows its first frame", fileOf(committed("animated.gif")),
        quartersOf(Red, Green, Blue, Yellow), 24);
    taken("a 16-bit PNG",
        fileOf(encoded(shownQuarters().convertToFormat(QImage::Format_RGBA64), "png")),
        quartersOf(Red, Green, Blue, Yellow), 1);
    {
        const QColor greys[4] = { QColor(30, 30, 30), QColor(90, 90, 90), QColor(150, 150, 150),
            QColor(210, 210, 210) };
        taken("a grey PNG",
            fileOf(encoded(quarters(QSize(60, 50), { greys[0], greys[1], greys[2], greys[3] },
                               QImage::Format_Grayscale8),
                "png")),
            quartersOf(greys[0], greys[1], greys[2], greys[3]), 0);
    }
    {
        const QImage paletted = shownQuarters().convertToFormat(QImage::Format_Indexed8);
        QCOMPARE_LE(paletted.colorCount(), 256);
        taken("a paletted PNG", fileOf(encoded(paletted, "png")),
            quartersOf(Red, Green, Blue, Yellow), 0);
    }
    taken("a PNG's transparent parts show the background",
        fileOf(encoded(
            quarters(QSize(60, 50), { QColor(0, 0, 0, 0), Red, QColor(255, 255, 255, 128), Green },
                QImage::Format_ARGB32),
            "png")),
        quartersOf(Background, Red, QColor(255, 128, 255), Green), 2);
    taken("a name with a space", fileOf(png, "my picture.png"),
        quartersOf(Red, Green, Blue, Yellow), 0);
    taken("a name with a newline", fileOf(png, "my\npicture.png"),
        quartersOf(Red, Green, Blue, Yellow), 0);
    taken("a name that is no UTF-8", fileOf(png, "\xff\xfe picture \xe9.png"),
        quartersOf(Red, Green, Blue, Yellow), 0);
}

void tst_PictureFile::files()
{
    QFETCH(MakeFile, make);
    QFETCH(PictureFault, fault);
    QFETCH(Samples, samples);
    QFETCH(int, tolerance);

    QTemporaryDir folder(m_root.filePath(QStringLiteral("row-XXXXXX")));
    QVERIFY(folder.isValid());
    const QByteArray path = make(QFile::encodeName(folder.path()));
    if (QTest::currentTestFailed())
        return;
    formrt::DecodedPicture decoded;
    if (fault == PictureFault::NotPermitted) {
        QCOMPARE_EQ(::chmod(path.constData(), 0), 0);
        QCOMPARE_EQ(::chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);
        QCOMPARE_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        decoded.fault = readAsNobody(path);
    } else {
        decoded = readAndDecode(path);
    }
    // QTemporaryDir cannot remove a name that is no UTF-8: the row's own file goes here.
    if (path.startsWith(QFile::encodeName(folder.path()) + '/'))
        ::unlink(path.constData());
    QCOMPARE(decoded.fault, fault);
    if (fault != PictureFault::None) {
        QVERIFY(decoded.images.empty());
        return;
    }
    QCOMPARE(decoded.images.size(), Sizes.size());
    for (std::size_t i = 0; i < Sizes.size(); ++i) {
        QCOMPARE(decoded.images[i].size(), Sizes[i]);
        QCOMPARE(decoded.images[i].format(), QImage::Format_RGB32);
    }
    compareSamples(decoded.images, samples, tolerance);
}

void tst_PictureFile::changedWhileRead_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<PictureFault>("fault");
    QTest::newRow("a file left alone is read whole") << Change::None << PictureFault::None;
    QTest::newRow("a file that grows") << Change::Grow << PictureFault::Changed;
    QTest::newRow("a file that shrinks") << Change::Shrink << PictureFault::Changed;
    QTest::newRow("a file rewritten at the same size") << Change::Touch << PictureFault::Changed;
}

// The hook changes the file after it was looked at and before it is read: it gives all the
// bytes of the file as it was, or says that it changed.
void tst_PictureFile::changedWhileRead()
{
    QFETCH(Change, change);
    QFETCH(PictureFault, fault);
    const QByteArray png = encoded(shownQuarters(), "png");
    g_changedPath =
        writeFile(QFile::encodeName(m_root.filePath(QStringLiteral("changing.png"))), png);
    g_change = change;
    formrt::setPictureFileReadHook(changeFile);
    const formrt::PictureFileContents contents = formrt::readPictureFile(g_changedPath);
    formrt::setPictureFileReadHook(nullptr);
    QCOMPARE(contents.fault, fault);
    QCOMPARE(contents.bytes, fault == PictureFault::None ? png : QByteArray());
}

// Files that another thread writes as they are read. A reading gives the bytes that the file
// held at one moment, or says that it changed; that moment may fall inside a write, since the
// system grows a file a page at a time (a write of 16 bytes across a page's end is seen half
// done, and the file's size and time are then the same before and after the reading). So a
// picture that is being written is whole or refused: the decoder refuses a picture cut short.
void tst_PictureFile::readWhileAnotherWrites_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<bool>("rewrite");
    const QByteArray jpeg = encoded(shownQuarters(QSize(600, 500)), "jpeg", 95);
    QTest::newRow("a file appended to, 16 bytes a write")
        << encoded(shownQuarters(), "png") << false;
    QTest::newRow("a JPEG written anew again and again, 1,000 bytes a write") << jpeg << true;
    QTest::newRow("a PNG written anew again and again, 1,000 bytes a write")
        << encoded(bands(500, { { 300, Red }, { 300, Green }, { 300, Blue } }), "png") << true;
}

void tst_PictureFile::readWhileAnotherWrites()
{
    QFETCH(QByteArray, picture);
    QFETCH(bool, rewrite);
    const QByteArray chunk = "0123456789abcdef";
    const QByteArray path =
        writeFile(QFile::encodeName(m_root.filePath(QStringLiteral("written.picture"))), picture);
    std::atomic<bool> done { false };
    std::thread writer([&] {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        for (int i = 0; i < 100000 && !done; ++i) {
            if (rewrite) {
                if (::ftruncate(fd, 0) != 0)
                    break;
                for (qsizetype at = 0; at < picture.size(); at += 1000) {
                    const QByteArray part = picture.mid(at, 1000);
                    if (::write(fd, part.constData(), size_t(part.size())) != part.size())
                        break;
                }
            } else if (::write(fd, chunk.constData(), size_t(chunk.size())) != chunk.size()) {
                break;
            }
        }
        ::close(fd);
    });
    int whole = 0, changed = 0, cutShort = 0;
    for (int i = 0; i < 300 && !QTest::currentTestFailed(); ++i) {
        const formrt::PictureFileContents contents = formrt::readPictureFile(path);
        if (contents.fault != PictureFault::None) {
            QVERIFY2(
                contents.fault == PictureFault::Changed || contents.fault == PictureFault::Empty,
                qPrintable(QString::number(int(contents.fault))));
            ++changed;
            continue;
        }
        if (!rewrite) {
            QVERIFY(contents.bytes.startsWith(picture));
            const QByteArray added = contents.bytes.mid(picture.size());
            QCOMPARE(added, chunk.repeated(added.size() / chunk.size() + 1).left(added.size()));
            ++whole;
            continue;
        }
        QVERIFY(picture.startsWith(contents.bytes));
        const formrt::DecodedPicture decoded =
            formrt::decodePicture(contents.bytes, Sizes, Background);
        if (decoded.fault == PictureFault::None) {
            QCOMPARE(contents.bytes.size(), picture.size());
            ++whole;
        } else {
            QCOMPARE(decoded.fault, PictureFault::Damaged);
            ++cutShort;
        }
    }
    done = true;
    writer.join();
    qInfo("%d readings whole, %d changed while read, %d read cut short", whole, changed, cutShort);
}

void tst_PictureFile::pluginFormats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<int>("tolerance");
    const Samples shown = quartersOf(Red, Green, Blue, Yellow);
    QTest::newRow("WebP") << committed("picture.webp") << QByteArray("webp") << shown << 0;
    QTest::newRow("TIFF") << committed("picture.tiff") << QByteArray("tiff") << shown << 0;
    QTest::newRow("SVG") << svg("width=\"60\" height=\"50\"", "0 0 60 50", SvgQuarters)
                         << QByteArray("svg") << shown << 0;
    QTest::newRow("SVG claiming 100,000 × 100,000, drawn at the size needed")
        << svg("width=\"100000\" height=\"100000\"", "0 0 60 50", SvgQuarters) << QByteArray("svg")
        << shown << 0;
    QTest::newRow("SVG of 10,000 × 10, drawn at its middle")
        << svg("width=\"10000\" height=\"10\"", "0 0 10000 10",
               "<rect width=\"10000\" height=\"10\" fill=\"#dc1414\"/>"
               "<rect x=\"4990\" width=\"20\" height=\"10\" fill=\"#14c814\"/>")
        << QByteArray("svg") << everywhere(Green) << 0;
}

// The formats whose readers come in packages of their own: read when the readers are there
// (qt6-image-formats-plugins, and Qt's SVG plugin), and named when they are missing.
void tst_PictureFile::pluginFormats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(Samples, samples);
    QFETCH(int, tolerance);
    const formrt::DecodedPicture decoded = formrt::decodePicture(bytes, Sizes, Background);
    if (m_pluginsHidden) {
        QCOMPARE(decoded.fault, PictureFault::MissingReader);
        QCOMPARE(decoded.missingFormat, format);
        QVERIFY(decoded.images.empty());
        return;
    }
    QVERIFY2(QImageReader::supportedImageFormats().contains(format),
        "Qt's reader for the format is missing: scripts/setup.sh test installs it");
    QCOMPARE(decoded.fault, PictureFault::None);
    QCOMPARE(decoded.images.size(), Sizes.size());
    for (std::size_t i = 0; i < Sizes.size(); ++i)
        QCOMPARE(decoded.images[i].size(), Sizes[i]);
    compareSamples(decoded.images, samples, tolerance);
}

// The game may decode a picture on a thread of its own while the window is being built: the
// pictures are the same as on the GUI thread.
void tst_PictureFile::decodesOnAnotherThread()
{
    const QByteArray files[] = { encoded(shownQuarters(QSize(600, 500)), "jpeg", 95),
        svg("width=\"60\" height=\"50\"", "0 0 60 50", SvgQuarters + "<text y=\"40\">M</text>"),
        committed("turned.jpg") };
    for (const QByteArray &bytes : files) {
        const formrt::DecodedPicture here = formrt::decodePicture(bytes, Sizes, Background);
        formrt::DecodedPicture there;
        std::thread other([&] { there = formrt::decodePicture(bytes, Sizes, Background); });
        other.join();
        QCOMPARE(there.fault, here.fault);
        QCOMPARE(there.images.size(), here.images.size());
        for (std::size_t i = 0; i < here.images.size(); ++i)
            QCOMPARE(there.images[i], here.images[i]);
    }
}

// A file that gives no picture is told of in the program's words alone: Qt's readers say
// nothing of their own about it, whatever they found wrong.
void tst_PictureFile::readersSayNothingOfTheirOwn()
{
    if (m_pluginsHidden)
        QSKIP("the JPEG reader is one of the plugins hidden in this run");
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const QByteArray jpeg = encoded(shownQuarters(QSize(600, 500)), "jpeg", 95);
    // Cut in its coded data, with the end marker put back after the cut.
    const QByteArray cut = jpeg.left(jpeg.size() / 2) + "\xFF\xD9";
    const formrt::DecodedPicture decoded = formrt::decodePicture(cut, Sizes, Background);
    QCOMPARE(decoded.fault, formrt::PictureFault::Damaged);
    QVERIFY(decoded.images.empty());
}

QTEST_MAIN(tst_PictureFile)
#include "tst_picture_file.moc"
