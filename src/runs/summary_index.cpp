#include "runs/summary_index.h"

#include "model/message_text.h"

#include <algorithm>

namespace {

constexpr qsizetype windowUnits = 16;
constexpr qsizetype stride = 8;
// A key at least this long has one sampled window inside each of its occurrences.
constexpr qsizetype indexedKeyUnits = windowUnits + stride - 1;
constexpr qsizetype firstCharacterCount = 48; // as many as isNearDuplicateText compares

quint64 windowHash(QStringView window)
{
    quint64 hash = 14695981039346656037ull;
    for (const QChar c : window) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return hash;
}

// A character counted by collapseRepeatedText and keyed by isNearDuplicateText: not white space.
bool isNonWhite(QChar c)
{
    return !c.isSpace();
}

} // namespace

bool RunSummaryIndex::Break::mayStartLikeText() const
{
    return firstCharacters.size() < firstCharacterCount || matches;
}

void RunSummaryIndex::reset(QStringView summary)
{
    *this = RunSummaryIndex();
    append(summary);
}

void RunSummaryIndex::append(QStringView added)
{
    if (added.isEmpty())
        return;
    if (m_size == 0)
        m_startsWithSpace = added.front().isSpace();
    m_size += added.size();
    for (const QChar c : added)
        feed(c);
    feedKey(added);
}

void RunSummaryIndex::feed(QChar c)
{
    if (m_pendingCr) {
        m_pendingCr = false;
        if (c == u'\n') {
            m_sawCrLf = true;
            feedNormalized(c);
            return;
        }
        feedNormalized(u'\r');
    }
    if (c == u'\r') {
        m_pendingCr = true;
        return;
    }
    feedNormalized(c);
}

void RunSummaryIndex::feedNormalized(QChar c)
{
    if (!m_started) {
        if (c.isSpace())
            return;
        m_started = true;
    }
    if (c == u'\n') {
        if (m_afterLineFeed) {
            m_breaks.push_back({ m_total, {}, false });
            m_openBreaks.push_back(qsizetype(m_breaks.size()) - 1);
        }
        m_afterLineFeed = !m_afterLineFeed;
        m_previousWasHighSurrogate = false;
        return;
    }
    m_afterLineFeed = false;
    const bool continuesPair = c.isLowSurrogate() && m_previousWasHighSurrogate;
    m_previousWasHighSurrogate = c.isHighSurrogate();
    if (continuesPair || !isNonWhite(c))
        return;
    ++m_total;
    addFirstCharacter(c);
}

void RunSummaryIndex::addFirstCharacter(QChar c)
{
    const bool ascii = c.unicode() < 0x80;
    const QChar lowered = ascii ? c.toLower() : c;
    if (m_firstCharacters.size() < firstCharacterCount) {
        m_firstCharacters += lowered;
        m_firstCharactersWild = m_firstCharactersWild || !ascii;
        // The text's own first characters are complete before any break's are.
        return;
    }
    // Every open break takes the character; the oldest are complete first. One pass, so that many
    // breaks completing at once (a run of blank lines) cost no more than their number.
    const auto stillOpen = std::remove_if(m_openBreaks.begin(), m_openBreaks.end(), [&](qsizetype index) {
        Break &open = m_breaks[index];
        open.firstCharacters += lowered;
        open.wild = open.wild || !ascii;
        if (open.firstCharacters.size() < firstCharacterCount)
            return false;
        open.matches = open.wild || m_firstCharactersWild || open.firstCharacters == m_firstCharacters;
        if (open.matches)
            m_matchingBreaks.push_back(index);
        return true;
    });
    m_openBreaks.erase(stillOpen, m_openBreaks.end());
}

void RunSummaryIndex::feedKey(QStringView text)
{
    QString piece;
    if (!m_pendingHighSurrogate.isNull()) {
        piece += m_pendingHighSurrogate;
        m_pendingHighSurrogate = QChar();
    }
    piece += text;
    if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
        m_pendingHighSurrogate = piece.back();
        piece.chop(1);
    }
    m_key += MessageText::lowercasedWithoutWhitespace(piece);
    indexWindows();
}

void RunSummaryIndex::indexWindows()
{
    for (auto next = qsizetype(m_previousWindowWithHash.size()); next * stride + windowUnits <= m_key.size(); ++next) {
        const quint64 hash = windowHash(QStringView(m_key).sliced(next * stride, windowUnits));
        const auto last = m_lastWindowByHash.constFind(hash);
        m_previousWindowWithHash.push_back(last == m_lastWindowByHash.cend() ? -1 : *last);
        m_lastWindowByHash.insert(hash, qint32(next));
    }
}

bool RunSummaryIndex::keyContains(QStringView key) const
{
    if (key.isEmpty())
        return true;
    if (key.size() > m_key.size())
        return false;
    if (key.size() < indexedKeyUnits)
        return QStringView(m_key).contains(key);
    // An occurrence starting at s holds the sampled window that starts at the first multiple of the
    // stride at or after s, at offset (stride - s % stride) % stride of the key.
    for (qsizetype offset = 0; offset < stride; ++offset) {
        const auto found = m_lastWindowByHash.constFind(windowHash(key.sliced(offset, windowUnits)));
        if (found == m_lastWindowByHash.cend())
            continue;
        for (qint32 window = *found; window >= 0; window = m_previousWindowWithHash[window]) {
            const qsizetype start = qsizetype(window) * stride - offset;
            if (start >= 0 && start + key.size() <= m_key.size() && QStringView(m_key).sliced(start, key.size()) == key)
                return true;
        }
    }
    return false;
}

bool RunSummaryIndex::mayCollapse() const
{
    // The whole text as two, three or four copies of the block before a break.
    for (const qsizetype copies : { 2, 3, 4 }) {
        if (m_total % copies != 0 || m_total / copies < 12)
            continue;
        const qsizetype block = m_total / copies;
        // The copy after the first begins as the text does; several breaks can share a count (a run
        // of blank lines), any of them may be the one.
        for (auto found = std::lower_bound(m_breaks.begin(), m_breaks.end(), block,
                 [](const Break &b, qsizetype count) { return b.countBefore < count; });
             found != m_breaks.end() && found->countBefore == block; ++found) {
            if (found->mayStartLikeText())
                return true;
        }
    }
    // Two halves of similar size around a break whose text starts as the whole text does.
    // min/max >= 0.85 puts the break between 0.85/1.85 and 1/1.85 of the text; the matching breaks
    // are in the text's order, so only that stretch of them is looked at.
    const auto lowest = qsizetype(double(m_total) * 0.85 / 1.85) - 1;
    auto candidate = std::lower_bound(m_matchingBreaks.begin(), m_matchingBreaks.end(), lowest,
        [this](qsizetype index, qsizetype count) { return m_breaks[index].countBefore < count; });
    for (; candidate != m_matchingBreaks.end(); ++candidate) {
        const qsizetype before = m_breaks[*candidate].countBefore;
        const qsizetype after = m_total - before;
        if (after < before * 0.85)
            break;
        if (before >= 60 && after >= 60 && double(std::min(before, after)) / double(std::max(before, after)) >= 0.85)
            return true;
    }
    return false;
}
