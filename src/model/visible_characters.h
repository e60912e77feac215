#pragma once

#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>

// Lengths of user-visible text in characters as a person sees them (extended grapheme clusters, so
// an accented letter, an emoji sequence or a CR LF pair is one), with a fast path for ASCII text.
namespace VisibleCharacters {

qsizetype count(QStringView text);

// The first n characters of the text (the whole text when it has fewer).
QString prefix(const QString &text, qsizetype n);

// The text as a label of one line shows it: whole when it has at most n characters, else its first
// n - 1 and "…" (n at least 1).
QString shortened(const QString &text, qsizetype n);

// The number of UTF-16 code units that the first n characters of the text take.
qsizetype unitsOfPrefix(QStringView text, qsizetype n);

// Whether a character starts or ends at this UTF-16 position (0 and the length always do).
bool isBoundary(QStringView text, qsizetype position);

// Calls `f` with each character of the text in order, until `f` returns false.
template <typename F> void forEach(QStringView text, F f)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        // In ASCII only CR LF joins two code units into one character.
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
            if (!f(text.mid(i, length)))
                return;
            i += length;
        }
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        if (!f(text.mid(start, next - start)))
            return;
        start = next;
    }
}

// The same from the last character to the first.
template <typename F> void forEachBackwards(QStringView text, F f)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        for (qsizetype end = text.size(); end > 0;) {
            const qsizetype length = end >= 2 && text[end - 2] == u'\r' && text[end - 1] == u'\n' ? 2 : 1;
            if (!f(text.mid(end - length, length)))
                return;
            end -= length;
        }
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    finder.toEnd();
    qsizetype end = text.size();
    for (qsizetype previous = finder.toPreviousBoundary(); previous >= 0 && end > 0;
         previous = finder.toPreviousBoundary()) {
        if (!f(text.mid(previous, end - previous)))
            return;
        end = previous;
    }
}

} // namespace VisibleCharacters
