// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "rules/whole_picture.h"

#include "design/design.h"
#include "runtime/accessibility.h"
#include "runtime/form.h"

WholePicture::WholePicture(formrt::Form &form, const Ui::Mozaro &design) : m_form(form)
{
    // Cell i shows the piece that the form's code paints into it: the cell's size of the
    // picture, from column i / 5 and row i % 5 of its grid of cells.
    form.setHints([&design](const formrt::PictureBox &box) -> std::optional<formrt::PicturePart> {
        if (box.array() != &design.Picture2 || !design.Picture2.exists(0))
            return std::nullopt;
        const qint16 i = box.Index();
        const formrt::Twips width = design.Picture2(0).Width();
        const formrt::Twips height = design.Picture2(0).Height();
        return formrt::PicturePart { design.Picture1.Picture(),
            static_cast<formrt::Twips>(i / 5) * width, static_cast<formrt::Twips>(i % 5) * height,
            width, height };
    });
    form.keyActions().add(Ui::Mozaro::wholePictureKey().keyCode, [this] { toggle(); });
}

void WholePicture::toggle()
{
    const bool shown = !m_form.hintsShown();
    m_form.setHintsShown(shown);
    const Ui::Mozaro::WholePictureKey key = Ui::Mozaro::wholePictureKey();
    formrt::announce(m_form.window(), shown ? key.shown : key.hidden);
}
