// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_PICTURE_BOX_H
#define MOZARO_PICTURE_BOX_H

#include "runtime/control.h"
#include "runtime/picture.h"

#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

class QPainter;

namespace formrt {

// The value to pass for an argument that is left out.
inline constexpr std::nullopt_t Omitted = std::nullopt;

// A picture box: a sunken frame two pixels wide around a drawing area. The drawing area shows
// the box's Picture and, over it, a persistent canvas that PaintPicture draws into and Cls
// clears. What is painted stays until then, across repaints and also when painted before the
// window is first shown. The box takes the focus from the keyboard alone (Tab, Shift+Tab, and
// the arrow keys, which lead to the nearest shown element of its array that way), and marks
// it with a dotted rectangle inside the frame.
class PictureBox : public Control
{
public:
    explicit PictureBox(Form &form, const ControlName &name = {});

    formrt::Picture Picture() const { return m_picture; }
    void SetPicture(const formrt::Picture &picture);

    // Draws the rectangle X2, Y2, Width2, Height2 of a picture (twips at 15 to the picture's
    // pixel; X2 and Y2 default to 0, the sizes to the whole picture) into the drawing area at
    // X1, Y1, one pixel for one: a destination size Width1 × Height1 is best left out, and one
    // that is not the source's raises a runtime error. Whatever falls outside the picture is
    // not painted, and whatever falls outside the drawing area is cut off. The copy is plain.
    void PaintPicture(const formrt::Picture &picture, Twips X1, Twips Y1,
        std::optional<Twips> Width1 = Omitted, std::optional<Twips> Height1 = Omitted,
        std::optional<Twips> X2 = Omitted, std::optional<Twips> Y2 = Omitted,
        std::optional<Twips> Width2 = Omitted, std::optional<Twips> Height2 = Omitted);
    // Removes everything painted.
    void Cls();

    // The drawing area's painting, transparent where nothing is painted. Painting reaches at
    // most MaxCanvasPixels to the right and down; beyond that it is cut off.
    QImage canvas() const;
    static constexpr int MaxCanvasPixels = 8192;

    // Whether the box has the focus and shows its mark: it came from the keyboard.
    bool showsFocus() const;

    // What a screen reader says of the box after its name: blank while nothing is painted in
    // the drawing area, painted from the first painting until Cls.
    void SetAccessibleDescription(const QString &blank, const QString &painted);

    void copySettingsFrom(const Control &model) override;
    // An empty box shows the form's hint for it while hints are on (Form::setHints).
    void hintsChanged() override;
    qint64 contentsKey() const override { return m_canvas.cacheKey(); }
    // The drawing area, inside the panel.
    QRect contentsArea() const override;
    bool canBeSetAside() const override { return true; }

protected:
    void sizeChanged() override;
    // The classic box is in the button colour.
    QPalette::ColorRole backColorRole() const override { return QPalette::Button; }
    void discardContents() override;

private:
    friend class PictureBoxWidget;
    QSize canvasSize() const;
    void paintHint(QPainter &painter, const QRect &area) const;
    // Keeps what a painting of picture put where in the drawing area (painted, cut to the
    // area), whose part of the picture is painted moved by offset; before the canvas takes it.
    void recordPainting(const formrt::Picture &picture, const QRect &painted, const QPoint &offset);

    formrt::Picture m_picture;
    QString m_blankDescription;
    QString m_paintedDescription;
    // Made on the first painting, so that a box never painted holds no pixels.
    QImage m_canvas;
    // The hint as last shown, blended, and what it was made of.
    mutable QImage m_hint;
    mutable qint64 m_hintSource = 0;
    mutable QRect m_hintPart;
    mutable QRgb m_hintBackground = 0;

    // What the canvas was painted with, so that a screen of more device pixels than pixels can
    // show it at its own resolution: the part of each picture (in its pixels) and where in the
    // drawing area it went. The base is the last painting over the whole drawing area, if any
    // (its picture null otherwise); the parts came after it, the last on top. Only opaque
    // pictures are kept, and only a few parts: when one with an alpha channel or too many come,
    // the record is incomplete and the canvas itself is shown until a painting covers the whole
    // drawing area, or Cls.
    struct Painting
    {
        formrt::Picture picture;
        QRect part;
        QPoint at;
    };
    static constexpr std::size_t MaxPaintings = 8;
    Painting m_base;
    std::vector<Painting> m_parts;
    bool m_paintingsComplete = true;
};

} // namespace formrt

#endif
