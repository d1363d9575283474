// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_PICTURE_H
#define MOZARO_PICTURE_H

#include <QImage>

namespace formrt {

// A picture as a control holds it in its Picture property: an image of whole pixels, drawn at
// 15 twips to the pixel. Copies share the pixels.
class Picture
{
public:
    Picture() = default;
    explicit Picture(QImage image) : m_image(std::move(image)) { }

    const QImage &image() const { return m_image; }
    bool isNull() const { return m_image.isNull(); }

private:
    QImage m_image;
};

} // namespace formrt

#endif
