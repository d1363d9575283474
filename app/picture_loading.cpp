// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "app/picture_loading.h"

#include "design/design.h"
#include "runtime/held_output.h"

#include <QGuiApplication>
#include <QScreen>

#include <optional>
#include <system_error>
#include <vector>

namespace {

// The sizes to cut the picture to: the puzzle's, and twice it for a screen of more device
// pixels than pixels.
std::vector<QSize> sizesForScreens()
{
    const QSize size = Ui::Mozaro::playersPicture().size;
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() > 1)
            return { size, size * 2 };
    }
    return { size };
}

PictureLoading::Result decode(const QByteArray &path, const std::vector<QSize> &sizes)
{
    formrt::PictureFileContents contents = formrt::readPictureFile(path);
    if (contents.fault != formrt::PictureFault::None)
        return { {}, contents.fault, {} };
    // The PNG library writes a line of its own about a damaged file, besides the one line the
    // player gets.
    std::optional<formrt::HeldStandardError> held;
    if (contents.bytes.startsWith("\x89PNG\r\n\x1a\n"))
        held.emplace(QList<QByteArray> { "libpng error: ", "libpng warning: " });
    formrt::DecodedPicture decoded =
        formrt::decodePicture(contents.bytes, sizes, Ui::Mozaro::playersPicture().background);
    held.reset();
    // The file's bytes are done with before the pictures live on.
    contents.bytes = QByteArray();
    if (decoded.fault != formrt::PictureFault::None || decoded.images.empty())
        return { {}, decoded.fault, decoded.missingFormat };
    if (decoded.images.size() < 2)
        return { formrt::Picture(decoded.images.front()), {}, {} };
    return { formrt::Picture(
                 decoded.images.front(), [twice = decoded.images.at(1)] { return twice; }),
        {}, {} };
}

} // namespace

PictureLoading::Result PictureLoading::load(const QByteArray &path)
{
    return decode(path, sizesForScreens());
}

PictureLoading::PictureLoading(const QByteArray &path)
{
    const std::vector<QSize> sizes = sizesForScreens();
    try {
        m_result = std::async(std::launch::async, decode, path, sizes);
    } catch (const std::system_error &) {
        std::promise<Result> here;
        here.set_value(decode(path, sizes));
        m_result = here.get_future();
    }
}

PictureLoading::Result PictureLoading::take()
{
    return m_result.get();
}
