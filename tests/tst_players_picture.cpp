// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include "app/picture_loading.h"
#include "app/picture_opener.h"
#include "runtime/picture_file.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// A picture whose every pixel differs from its neighbours', so that a piece cut from the wrong
// place, or a picture not cut at all, shows.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
    }
    return image;
}

// Writes a file named by the bytes of its path.
bool writeFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The puzzle's picture that a file gives, as the runtime cuts it.
QImage cutOf(const QByteArray &bytes)
{
    const formrt::DecodedPicture decoded =
        formrt::decodePicture(bytes, { QSize(300, 250) }, Qt::white);
    return decoded.images.empty() ? QImage() : decoded.images.front();
}

// What a box's drawing area shows of piece n of a picture.
QImage shownTileOf(const QImage &picture, int piece)
{
    return picture.copy((piece / 5) * 50, (piece % 5) * 50, 46, 46)
        .convertToFormat(QImage::Format_RGB32);
}

// Runs what is to be done with a modal window once it shows, while the code that opened it
// waits in the window's own event loop. It looks from a timer, so that it waits inside no loop
// that the modal window's would run within.
void whenModalShows(std::function<void(QWidget *modal)> act)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start(10);
}

// The text of the message box that shows next, which is then closed.
QString nextMessage(const std::function<void()> &open)
{
    QString text;
    bool shown = false;
    whenModalShows([&](QWidget *modal) {
        shown = true;
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            text = box->text();
        static_cast<QDialog *>(modal)->reject();
    });
    open();
    if (!QTest::qWaitFor([&] { return shown && !QApplication::activeModalWidget(); }))
        return QStringLiteral("(no message, or one that stayed open)");
    return text;
}

} // namespace

// A picture of the player's own: at start-up, and later from a file opened, chosen with Ctrl+O
// or dropped on the window; and a file that gives no picture, which leaves the game as it was.
class tst_PlayersPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsWithTheFilesPicture();
    void decodedForTheScreensScale();
    void refusedAtStartKeepsTheGamesPicture_data();
    void refusedAtStartKeepsTheGamesPicture();
    void openingDealsAnewAsTheClearButton();
    void refusedDuringPlayChangesNothing();
    void dropOnTheWindow_data();
    void dropOnTheWindow();
    void ctrlOChoosesByKeysAndWritesNothing();
    void ctrlODuringACarryPutsThePieceBack();

private:
    void showForm();
    // Every tray slot shows its piece of the picture.
    void checkTray(const QImage &picture) const;

    QTemporaryDir folder;
    QByteArray picturePath;
    QImage pictureCut;
    std::unique_ptr<TestForm> form;
    std::unique_ptr<PictureOpener> opener;
};

void tst_PlayersPicture::init()
{
    QVERIFY(folder.isValid());
    const QByteArray png = pngOf(gradient(640, 480));
    picturePath = QFile::encodeName(folder.filePath(QStringLiteral("my picture.png")));
    QVERIFY(writeFile(picturePath, png));
    pictureCut = cutOf(png);
    QCOMPARE(pictureCut.size(), QSize(300, 250));
    form = std::make_unique<TestForm>();
    opener = std::make_unique<PictureOpener>(*form);
}

void tst_PlayersPicture::cleanup()
{
    opener.reset();
    form.reset();
    // A name that is not UTF-8 is not one that QTemporaryDir can remove.
    ::unlink((QFile::encodeName(folder.path()) + "/caf\xe9.png").constData());
}

void tst_PlayersPicture::showForm()
{
    form->Show();
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
}

void tst_PlayersPicture::checkTray(const QImage &picture) const
{
    for (qint16 j = 0; j < 30; ++j) {
        const int piece = form->Picture3(j).Tag().toInt();
        QCOMPARE(form->Picture3(j).canvas().convertToFormat(QImage::Format_RGB32),
            shownTileOf(picture, piece));
    }
}

void tst_PlayersPicture::startsWithTheFilesPicture()
{
    const QString description = form->Text1(0).Text();
    opener->startWith(picturePath, PictureLoading(picturePath).take());
    showForm();
    QCOMPARE(form->Picture1.Picture().image(), pictureCut);
    checkTray(pictureCut);
    // The start is the design's in all else: the description in the panel, nothing to say.
    QCOMPARE(form->Text1(0).Text(), description);
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());
}

// On a screen of more device pixels than pixels the picture is cut at twice its size too, from
// the file itself, as the game's own picture comes at twice its resolution; at 1 it is not.
void tst_PlayersPicture::decodedForTheScreensScale()
{
    opener->startWith(picturePath, PictureLoading(picturePath).take());
    showForm();
    const formrt::Picture picture = form->Picture1.Picture();
    if (form->window()->devicePixelRatio() > 1) {
        QFile file(QFile::decodeName(picturePath));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const formrt::DecodedPicture twice =
            formrt::decodePicture(file.readAll(), { QSize(600, 500) }, Qt::white);
        QCOMPARE(twice.images.size(), size_t(1));
        QCOMPARE(picture.doubleResolution(), twice.images.front());
    } else {
        QVERIFY(picture.doubleResolution().isNull());
    }
    QCOMPARE(picture.image(), pictureCut);
}

void tst_PlayersPicture::refusedAtStartKeepsTheGamesPicture_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("a missing file")
        << QByteArray("missing.png") << QByteArray()
        << QStringLiteral("Файлът „missing.png“ не става за пъзел: няма такъв файл.");
    QTest::newRow("text named .jpg")
        << QByteArray("notes.jpg") << QByteArray("just some words\n")
        << QStringLiteral("Файлът „notes.jpg“ не става за пъзел: не е картина в познат формат.");
    QTest::newRow("a name with a newline shows it as '?'")
        << QByteArray("two\nlines.png") << QByteArray("")
        << QStringLiteral("Файлът „two?lines.png“ не става за пъзел: празен е.");
    QTest::newRow("a name that is not UTF-8 shows a replacement character")
        << QByteArray("caf\xe9.png") << QByteArray("\x89PNG\r\n\x1a\n")
        << QStringLiteral("Файлът „caf\uFFFD.png“ не става за пъзел: картината е повредена или "
                          "непълна.");
}

void tst_PlayersPicture::refusedAtStartKeepsTheGamesPicture()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QByteArray path = QFile::encodeName(folder.path()) + '/' + name;
    if (name != "missing.png")
        QVERIFY(writeFile(path, bytes));
    const PictureLoading::Result loaded = PictureLoading(path).take();
    // The message shows over the window, which it keeps from becoming active.
    QCOMPARE(nextMessage([&] {
        opener->startWith(path, loaded);
        form->Show();
    }),
        message);
    QCOMPARE(form->Picture1.Picture().image(), puzzlePicture());
    checkTray(puzzlePicture());
}

void tst_PlayersPicture::openingDealsAnewAsTheClearButton()
{
    ScriptedRandomScope random;
    showForm();
    form->place(form->Picture3(0).Tag().toInt());
    form->place(form->Picture3(7).Tag().toInt());
    const int draws = random.source().draws;
    const int seeds = random.source().seeds;
    opener->open(picturePath);
    QCOMPARE(form->Picture1.Picture().image(), pictureCut);
    // The clear button's new deal: every slot back in the tray with its piece of the new
    // picture, every cell empty, the panel emptied, 29 draws and no new seed.
    for (qint16 i = 0; i < 30; ++i) {
        QVERIFY(form->Picture3(i).Visible());
        QCOMPARE(form->Picture2(i).canvas().pixel(20, 20), 0u);
    }
    checkTray(pictureCut);
    QCOMPARE(form->Text1(0).Text(), QString());
    QCOMPARE(random.source().draws, draws + 29);
    QCOMPARE(random.source().seeds, seeds);
    // A piece of the new picture placed shows in its cell.
    const int piece = form->Picture3(3).Tag().toInt();
    form->place(piece);
    QCOMPARE(form->Picture2(qint16(piece)).canvas().convertToFormat(QImage::Format_RGB32),
        shownTileOf(pictureCut, piece));
}

void tst_PlayersPicture::refusedDuringPlayChangesNothing()
{
    showForm();
    form->place(form->Picture3(4).Tag().toInt());
    const BoardSnapshot before(*form);
    const QByteArray folderPath = QFile::encodeName(folder.path());
    QCOMPARE(nextMessage([&] { opener->open(folderPath); }),
        QStringLiteral("Файлът „%1“ не става за пъзел: не е обикновен файл, а папка, "
                       "устройство, канал или гнездо.")
            .arg(QFileInfo(folder.path()).fileName()));
    QCOMPARE(BoardSnapshot(*form), before);
    QCOMPARE(form->Picture1.Picture().image(), puzzlePicture());
}

void tst_PlayersPicture::dropOnTheWindow_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");
    QTest::newRow("a file: address opens the file") << QString() << QString();
    QTest::newRow("a file: address of a name that is not UTF-8, percent-encoded")
        << QStringLiteral("caf%E9.png") << QString();
    QTest::newRow("an http: address is turned down")
        << QStringLiteral("http://example.org/a.png")
        << QStringLiteral("„http://example.org/a.png“ не е файл на този компютър.");
    QTest::newRow("a file of another computer is turned down")
        << QStringLiteral("file://elsewhere.example/a.png")
        << QStringLiteral("„file://elsewhere.example/a.png“ не е файл на този компютър.");
}

void tst_PlayersPicture::dropOnTheWindow()
{
    QFETCH(QString, url);
    QFETCH(QString, message);
    showForm();
    QUrl address = QUrl::fromLocalFile(QFile::decodeName(picturePath));
    if (url.startsWith(QStringLiteral("caf"))) {
        // The file's name ends in the byte E9, Latin-1's é, which is no UTF-8.
        const QByteArray folderBytes = QFile::encodeName(folder.path());
        QFile source(QFile::decodeName(picturePath));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QVERIFY(writeFile(folderBytes + "/caf\xe9.png", source.readAll()));
        address = QUrl::fromEncoded("file://"
            + QUrl::toPercentEncoding(QString::fromUtf8(folderBytes), "/") + '/' + url.toLatin1());
        QVERIFY(address.isValid());
        // The file is the only one of that name: the picture's own goes first.
        QVERIFY(QFile::remove(QFile::decodeName(picturePath)));
    } else if (!url.isEmpty()) {
        address = QUrl(url);
    }
    QMimeData data;
    data.setUrls({ address });
    const QPoint inside(100, 100);
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->window(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    if (message.isEmpty()) {
        QCoreApplication::sendEvent(form->window(), &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(form->Picture1.Picture().image(), pictureCut);
        checkTray(pictureCut);
    } else {
        QCOMPARE(nextMessage([&] { QCoreApplication::sendEvent(form->window(), &drop); }), message);
        QCOMPARE(form->Picture1.Picture().image(), puzzlePicture());
    }
}

void tst_PlayersPicture::ctrlOChoosesByKeysAndWritesNothing()
{
    // A home of the test's own, whose user folders name a pictures folder.
    const QString home = folder.filePath(QStringLiteral("home"));
    const QString pictures = home + QStringLiteral("/Картини");
    QVERIFY(QDir().mkpath(pictures));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.config")));
    QVERIFY(writeFile(QFile::encodeName(home + QStringLiteral("/.config/user-dirs.dirs")),
        "XDG_PICTURES_DIR=\"$HOME/Картини\"\n"));
    QVERIFY(QFile::copy(QFile::decodeName(picturePath), pictures + QStringLiteral("/ship.png")));
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    const auto listing = [&home] {
        QStringList entries;
        QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        entries.sort();
        return entries;
    };
    const QStringList before = listing();

    showForm();
    QString folderShown;
    QString title;
    QStringList buttons;
    bool native = true;
    whenModalShows([&](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        QVERIFY(chooser);
        native = !chooser->testOption(QFileDialog::DontUseNativeDialog);
        folderShown = chooser->directory().absolutePath();
        title = chooser->windowTitle();
        // Qt's own words in it are Bulgarian too, whatever the locale: the buttons'.
        for (const QPushButton *button : chooser->findChildren<QPushButton *>()) {
            if (!button->text().isEmpty())
                buttons << button->text();
        }
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ship.png"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", savedHome);
    QVERIFY(!native);
    QCOMPARE(folderShown, pictures);
    QCOMPARE(title, QStringLiteral("Отваряне на картина"));
    QVERIFY(!buttons.isEmpty());
    static const QRegularExpression cyrillic(QStringLiteral("^[&\\x{0400}-\\x{04FF} ]+$"));
    for (const QString &text : std::as_const(buttons))
        QVERIFY2(cyrillic.match(text).hasMatch(), qPrintable(text));
    QCOMPARE(form->Picture1.Picture().image(), pictureCut);
    checkTray(pictureCut);
    QCOMPARE(listing(), before);
}

void tst_PlayersPicture::ctrlODuringACarryPutsThePieceBack()
{
    showForm();
    QWidget *slot = form->Picture3(2).widget();
    slot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(slot, Qt::Key_Space);
    QVERIFY(form->dragOutline());
    bool carried = true;
    whenModalShows([&](QWidget *modal) {
        carried = form->dragOutline() != nullptr;
        static_cast<QDialog *>(modal)->reject();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(!carried);
    QVERIFY(form->Picture3(2).Visible());
    QCOMPARE(form->Picture1.Picture().image(), puzzlePicture());
}

QTEST_MAIN(tst_PlayersPicture)
#include "tst_players_picture.moc"
