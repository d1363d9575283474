// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_HELD_OUTPUT_H
#define MOZARO_HELD_OUTPUT_H

#include <QByteArray>
#include <QList>

namespace formrt {

// Holds back what libraries write straight to the standard error while it lives, other than
// through Qt: the lines that begin with one of the given prefixes are dropped, and every other
// line is written after, in its order. (libpng, for one, writes its own line about each damaged
// file that Qt's PNG reader gives it, which the program reports in its own words.) Standard error
// goes to a memory file for the while: a line that another thread writes then comes out late but
// whole. One holds at a time; another made meanwhile holds nothing.
class HeldStandardError
{
public:
    explicit HeldStandardError(QList<QByteArray> droppedPrefixes);
    ~HeldStandardError();
    HeldStandardError(const HeldStandardError &) = delete;
    HeldStandardError &operator=(const HeldStandardError &) = delete;

private:
    QList<QByteArray> m_dropped;
    int m_saved = -1;
    int m_memory = -1;
};

} // namespace formrt

#endif
