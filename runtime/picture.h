// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_PICTURE_H
#define MOZARO_PICTURE_H

#include <QExplicitlySharedDataPointer>
#include <QImage>
#include <QSharedData>

#include <functional>

namespace formrt {

// A picture as a control holds it in its Picture property: an image of whole pixels, drawn at
// 15 twips to the pixel. It may come with a rendition at twice its resolution, for screens of
// more than one device pixel to the pixel, which is made only when first asked for. Copies
// share the pixels, and the rendition once made.
class Picture
{
public:
    Picture() = default;
    explicit Picture(QImage image) : m_image(std::move(image)) { }
    // A picture whose rendition at twice its resolution makeDouble makes, on first need.
    Picture(QImage image, std::function<QImage()> makeDouble);

    const QImage &image() const { return m_image; }
    bool isNull() const { return m_image.isNull(); }
    // The rendition at twice the resolution, made on the first call. Null when the picture has
    // none, or when what was made is not exactly twice the image's size.
    const QImage &doubleResolution() const;

private:
    // The rendition at twice the resolution, that the copies of a picture share: made by make
    // on first need.
    struct Rendition : QSharedData
    {
        std::function<QImage()> make;
        QImage image;
    };
    QImage m_image;
    QExplicitlySharedDataPointer<Rendition> m_double;
};

} // namespace formrt

#endif
