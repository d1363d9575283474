// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "bench/reset_floor.h"

#include "bench/floor_painting.h"
#include "runtime/jpeg_decoder.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <vector>

namespace bench {

using namespace windowlayout;

class ResetFloor::Background : public QWidget
{
public:
    explicit Background(const ResetFloor &floor) : m_floor(floor)
    {
        setFixedSize(ClientSize);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // The player has clicked the clear button, which took the focus.
        floorpainting::paintWindow(painter, *this, event->rect(), floorpainting::Focus::Clicked,
            m_floor.m_box, m_floor.m_text);
    }

private:
    const ResetFloor &m_floor;
};

class ResetFloor::Slot : public QWidget
{
public:
    Slot(const ResetFloor &floor, int slot, QWidget *parent)
        : QWidget(parent), m_floor(floor), m_slot(slot)
    {
        setGeometry(traySlot(slot));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_floor.m_box);
        painter.drawImage(QPoint(FrameWidth, FrameWidth), m_floor.m_picture,
            pieceArea(m_floor.m_deal[static_cast<std::size_t>(m_slot)]));
    }

private:
    const ResetFloor &m_floor;
    int m_slot;
};

ResetFloor::ResetFloor(quint64 seed)
    : m_random(seed),
      m_picture(formrt::decodeJpeg(QStringLiteral(":/picture.jpg"))),
      m_text(floorpainting::description()),
      m_window(new Background(*this))
{
    m_box = floorpainting::sunkenBox(*m_window);
    dealAnew();
    // Each slot over the ones before it, as the game makes them.
    for (int slot = 0; slot < Pieces; ++slot)
        m_slots[static_cast<std::size_t>(slot)] = new Slot(*this, slot, m_window);
    m_window->show();
}

ResetFloor::~ResetFloor()
{
    delete m_window;
}

QWidget &ResetFloor::window()
{
    return *m_window;
}

void ResetFloor::dealAnew()
{
    // The game's draw: the piece at place round(r × 1000) mod n of the n pieces left, rounded to
    // even, until one is left.
    std::vector<int> pool;
    pool.reserve(Pieces);
    for (int piece = 0; piece < Pieces; ++piece)
        pool.push_back(piece);
    for (std::size_t slot = 0; pool.size() > 1; ++slot) {
        const double scaled = static_cast<double>(m_random.next()) * 1000.0;
        const auto k = static_cast<std::size_t>(std::nearbyint(scaled)) % pool.size();
        m_deal[slot] = pool[k];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
    }
    m_deal[Pieces - 1] = pool.front();
}

void ResetFloor::reset()
{
    dealAnew();
    for (Slot *slot : m_slots)
        slot->update();
    if (!m_text.isEmpty()) {
        m_text.clear();
        m_window->update(TextPanel);
    }
}

} // namespace bench
