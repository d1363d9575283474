// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "app/picture_opener.h"

#include "rules/mozaro.h"
#include "runtime/accessibility.h"
#include "runtime/error_report.h"
#include "runtime/file_chooser.h"
#include "runtime/message_line.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeySequence>
#include <QShortcut>
#include <QStringList>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

namespace {

// The file's name without its folder, as the messages show it; bytes that are not UTF-8 show
// as replacement characters.
QString shownName(const QByteArray &path)
{
    return formrt::shownValue(QFileInfo(QFile::decodeName(path)).fileName());
}

// The patterns of the names of the files that Qt's readers can read here.
QStringList picturePatterns()
{
    QStringList patterns;
    for (const QByteArray &suffix : QImageReader::supportedImageFormats()) {
        // Both cases are listed because the chooser may match patterns by case: "png" gives
        // "*.png" and "*.PNG". A name such as "a.Png" fits neither.
        const QString lower = QString::fromLatin1(suffix).toLower();
        patterns << QStringLiteral("*.") + lower << QStringLiteral("*.") + lower.toUpper();
    }
    // A format listed in two spellings, or a suffix without letters, would otherwise put the same
    // pattern in twice.
    patterns.removeDuplicates();
    return patterns;
}

// The bytes of the path that a file: address names on this computer: its percent-encoded
// bytes, whatever their encoding. Nothing for any other address.
std::optional<QByteArray> localPath(const QUrl &url)
{
    if (url.scheme() != QStringLiteral("file"))
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host != QStringLiteral("localhost")
        && host != QSysInfo::machineHostName())
        return std::nullopt;
    // The fully encoded path is plain ASCII, so toLatin1() loses nothing. Decoding it by bytes
    // turns "%E9" into the single byte 0xE9, which a detour through QString as UTF-8 would
    // destroy.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

} // namespace

PictureOpener::PictureOpener(Mozaro &form) : m_form(form)
{
    auto *open = new QShortcut(QKeySequence::Open, form.window());
    open->setContext(Qt::WindowShortcut);
    // This handler and the drop handler below hold the bare this pointer, so the opener must live
    // as long as the window can still deliver either.
    QObject::connect(open, &QShortcut::activated, form.window(), [this] { choose(); });
    form.setUrlDrop([this](const QList<QUrl> &urls) { dropped(urls); });
}

void PictureOpener::startWith(const QByteArray &path, PictureLoading::Result loaded)
{
    if (loaded.fault == formrt::PictureFault::None) {
        m_form.Picture1.SetPicture(loaded.picture);
        return;
    }
    // The zero timer fires only once the event loop runs, which in main is after Show(). Path and
    // result are captured by value, since the caller's may be gone by then.
    QTimer::singleShot(0, m_form.window(), [this, path, loaded] { refuse(path, loaded); });
}

void PictureOpener::open(const QByteArray &path)
{
    // This decodes on the calling thread, and nothing in the game is touched until the result is
    // known to be good.
    const PictureLoading::Result loaded = PictureLoading::load(path);
    if (loaded.fault != formrt::PictureFault::None) {
        refuse(path, loaded);
        return;
    }
    m_form.Picture1.SetPicture(loaded.picture);
    formrt::announce(m_form.window(), Ui::Mozaro::playersPicture().newPicture.arg(shownName(path)));
    // The click comes last, so the deal it starts already finds the new picture in Picture1.
    m_form.Command1(0).click();
}

void PictureOpener::choose()
{
    m_form.cancelDrag();
    const Ui::Mozaro::PlayersPicture texts = Ui::Mozaro::playersPicture();
    if (const std::optional<QByteArray> path = formrt::chooseFile(
            m_form.window(), { texts.chooserTitle, texts.kindName, picturePatterns() }))
        open(*path);
}

void PictureOpener::dropped(const QList<QUrl> &urls)
{
    // constFirst() below needs a list that isn't empty.
    if (urls.isEmpty())
        return;
    if (const std::optional<QByteArray> path = localPath(urls.constFirst())) {
        open(*path);
        return;
    }
    const Ui::Mozaro::PlayersPicture texts = Ui::Mozaro::playersPicture();
    const QString address = formrt::shownValue(urls.constFirst().toDisplayString());
    formrt::reportProblem(
        m_form.window(), texts.notAFileLine.arg(address), texts.notAFile.arg(address));
}

void PictureOpener::refuse(const QByteArray &path, const PictureLoading::Result &loaded)
{
    const Ui::Mozaro::PlayersPicture texts = Ui::Mozaro::playersPicture();
    const Ui::Mozaro::Reason reason = Ui::Mozaro::pictureFault(loaded.fault, loaded.missingFormat);
    const QString name = shownName(path);
    // One arg() call fills both places in a single pass, so a file named "%2.png" keeps its name.
    // Chained calls would replace the "%2" inside it.
    formrt::reportProblem(m_form.window(), texts.refusedLine.arg(name, reason.line),
        texts.refused.arg(name, reason.message));
}
