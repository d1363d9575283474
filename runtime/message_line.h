// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#ifndef MOZARO_MESSAGE_LINE_H
#define MOZARO_MESSAGE_LINE_H

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace formrt {

// The most bytes that a line the program writes about a failure takes, its newline included.
inline constexpr qsizetype MessageLineBytes = 199;
// The most characters of one value that such a line shows; a longer value is cut there and
// followed by "...".
inline constexpr qsizetype MessageValueCharacters = 80;

// A value as a message line shows it: each control character (a newline, say) as '?', and at
// most MessageValueCharacters characters.
QString shownValue(QStringView value);

// A text from elsewhere, such as a message of Qt's, whose values are not told apart: every run
// of characters without a space is shown as a value, and a tab as a space.
QString shownText(QStringView text);

// A text as one line of at most maxBytes bytes of UTF-8, with no newline: each control character
// as '?', and a line too long cut at a character's boundary and ended with "...".
QByteArray messageLine(QStringView text, qsizetype maxBytes);

// Writes "name: text" and a newline to stderr as one line of at most MessageLineBytes bytes. The
// values in text are to be shown already.
void writeMessageLine(const QString &name, QStringView text);

} // namespace formrt

#endif
