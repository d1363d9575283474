// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/message_line.h"

#include <QStringList>

#include <cstdio>

namespace formrt {

namespace {

    // Turns text into a single line of limited length for stderr. Control characters become
    // question marks, one for one. shownValue and shownText limit single values by characters,
    // while messageLine limits the whole line by bytes of UTF-8; writeMessageLine joins name and
    // text, applies that byte limit and flushes.
    constexpr char Ellipsis[] = "...";

    bool isControl(char32_t c)
    {
        return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
    }

    QString withoutControls(QStringView text)
    {
        QString shown = text.toString();
        for (QChar &c : shown) {
            if (isControl(c.unicode()))
                c = u'?';
        }
        return shown;
    }

    // Where the character after the first count characters (not UTF-16 units) of text begins.
    qsizetype offsetOf(QStringView text, qsizetype count)
    {
        qsizetype offset = 0;
        // A surrogate pair counts as one character and moves the offset by two, but a high
        // surrogate at the very end moves it by one, so the offset stays within the text.
        for (qsizetype i = 0; i < count && offset < text.size(); ++i)
            offset += text.at(offset).isHighSurrogate() && offset + 1 < text.size() ? 2 : 1;
        return offset;
    }

} // namespace

QString shownValue(QStringView value)
{
    const qsizetype end = offsetOf(value, MessageValueCharacters);
    QString shown = withoutControls(value.first(end));
    if (end < value.size())
        shown += QLatin1String(Ellipsis);
    return shown;
}

QString shownText(QStringView text)
{
    // Qt sets a line off with a tab ("\tAvailable styles: ..."), which shows as a space.
    const QString spaced = text.toString().replace(u'\t', u' ');
    QStringList words;
    for (const QStringView word : QStringView(spaced).split(u' '))
        words.append(shownValue(word));
    return words.join(u' ');
}

QByteArray messageLine(QStringView text, qsizetype maxBytes)
{
    QByteArray line = withoutControls(text).toUtf8();
    if (line.size() <= maxBytes)
        return line;
    const qsizetype ellipsis = qsizetype(sizeof(Ellipsis)) - 1;
    // With 198 bytes allowed the cut starts at 195; if that byte continues a character, the cut
    // moves back and the whole character goes.
    qsizetype cut = qMax<qsizetype>(0, maxBytes - ellipsis);
    // A UTF-8 continuation byte is 10xxxxxx: never cut in front of one.
    while (cut > 0 && (static_cast<unsigned char>(line.at(cut)) & 0xC0) == 0x80)
        --cut;
    line.truncate(cut);
    return line + Ellipsis;
}

void writeMessageLine(const QString &name, QStringView text)
{
    const QString whole = name + QLatin1String(": ") + text.toString();
    const QByteArray line = messageLine(whole, MessageLineBytes - 1) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace formrt
