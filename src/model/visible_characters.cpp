#include "model/visible_characters.h"

#include <QTextBoundaryFinder>

namespace {

// ASCII without carriage returns: every code unit is a character of its own.
bool isSimple(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'\r')
            return false;
    }
    return true;
}

QTextBoundaryFinder graphemes(QStringView text)
{
    return QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
}

} // namespace

namespace VisibleCharacters {

qsizetype count(QStringView text)
{
    if (isSimple(text))
        return text.size();
    QTextBoundaryFinder finder = graphemes(text);
    qsizetype characters = 0;
    while (finder.toNextBoundary() > 0)
        ++characters;
    return characters;
}

qsizetype unitsOfPrefix(QStringView text, qsizetype n)
{
    if (n <= 0)
        return 0;
    // Simple units up to n, and no mark after them that could join the last one.
    if (n >= text.size() ? isSimple(text) : isSimple(text.first(n)) && text[n].unicode() < 0x80)
        return std::min(text.size(), n);
    QTextBoundaryFinder finder = graphemes(text);
    qsizetype position = 0;
    for (qsizetype taken = 0; taken < n; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        position = next;
    }
    return position;
}

QString prefix(const QString &text, qsizetype n)
{
    return text.first(unitsOfPrefix(text, n));
}

QString shortened(const QString &text, qsizetype n)
{
    const qsizetype kept = unitsOfPrefix(text, n);
    if (kept == text.size())
        return text;
    return text.first(unitsOfPrefix(text, n - 1)) + u'\u2026';
}

bool isBoundary(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    const QChar before = text[position - 1];
    const QChar after = text[position];
    if (before.unicode() < 0x80 && after.unicode() < 0x80)
        return !(before == u'\r' && after == u'\n');
    QTextBoundaryFinder finder = graphemes(text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace VisibleCharacters
