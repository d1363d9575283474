// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/picture.h"

namespace formrt {

// Keeps makeDouble without running it; the first doubleResolution() call on the picture or a copy
// runs it for all of them.
Picture::Picture(QImage image, std::function<QImage()> makeDouble)
    : m_image(std::move(image)), m_double(new Rendition)
{
    m_double->make = std::move(makeDouble);
}

const QImage &Picture::doubleResolution() const
{
    static const QImage None;
    if (!m_double)
        return None;
    if (m_double->make) {
        QImage made = m_double->make();
        // Cleared even when the size is wrong, so a rejected rendition is not made again on each
        // paint.
        m_double->make = nullptr;
        if (made.size() == m_image.size() * 2)
            m_double->image = std::move(made);
    }
    return m_double->image;
}

} // namespace formrt
