#include "markdown/markdown_inline_scan.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstring>

namespace MarkdownInlineScan {

namespace {

// The token's prefix and suffix as code units, so that a comparison is one block compare. They
// must spell tokenPrefix and tokenSuffix, which the assertion below checks.
constexpr char16_t prefixUnits[] = u"CVTOKENPLACEHOLDER";
constexpr char16_t suffixUnits[] = u"END";
template <std::size_t N> constexpr bool sameText(QLatin1StringView latin, const char16_t (&units)[N])
{
    if (latin.size() != qsizetype(N - 1))
        return false;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (char16_t(uchar(latin.data()[i])) != units[i])
            return false;
    }
    return true;
}
static_assert(sameText(tokenPrefix, prefixUnits) && sameText(tokenSuffix, suffixUnits));

// Whether the text holds `part` (the token's prefix or suffix) at `at`.
template <std::size_t N> bool holdsAt(QStringView text, qsizetype at, const char16_t (&part)[N])
{
    constexpr qsizetype size = N - 1; // without the terminating null
    return at >= 0 && text.size() - at >= size
        && std::memcmp(text.utf16() + at, part, size_t(size) * sizeof(char16_t)) == 0;
}

bool startsWithToken(QStringView text, qsizetype at)
{
    return holdsAt(text, at, prefixUnits);
}

// A search for the first letter is quicker than one for the whole prefix.
qsizetype nextTokenStart(QStringView text, qsizetype from)
{
    const char16_t first = tokenPrefix.front().unicode();
    for (qsizetype at = findUnit(text, from, first); at < text.size(); at = findUnit(text, at + 1, first)) {
        if (startsWithToken(text, at))
            return at;
    }
    return -1;
}

char32_t scalarAt(QStringView s, qsizetype i)
{
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    return s[i].unicode();
}

char32_t scalarBefore(QStringView s, qsizetype i)
{
    if (s[i - 1].isLowSurrogate() && i >= 2 && s[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(s[i - 2], s[i - 1]);
    return s[i - 1].unicode();
}

} // namespace

void appendToken(QString &out, qsizetype index)
{
    // The prefix, the digits and the suffix in one buffer, appended at once.
    constexpr qsizetype prefixSize = std::size(prefixUnits) - 1;
    constexpr qsizetype suffixSize = std::size(suffixUnits) - 1;
    char16_t token[prefixSize + 20 + suffixSize];
    std::memcpy(token, prefixUnits, prefixSize * sizeof(char16_t));
    char16_t digits[20];
    qsizetype count = 0;
    do {
        digits[count++] = u'0' + index % 10;
        index /= 10;
    } while (index > 0);
    qsizetype size = prefixSize;
    while (count > 0)
        token[size++] = digits[--count];
    std::memcpy(token + size, suffixUnits, suffixSize * sizeof(char16_t));
    appendUnits(out, QStringView(token, size + suffixSize));
}

std::optional<TokenAt> nextToken(QStringView text, qsizetype from, qsizetype count)
{
    for (qsizetype at = nextTokenStart(text, from); at >= 0; at = nextTokenStart(text, at + 1)) {
        qsizetype end = at + tokenPrefix.size();
        qsizetype index = 0;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9' && index < count) {
            index = index * 10 + (text[end].unicode() - u'0');
            ++end;
        }
        if (end == at + tokenPrefix.size() || index >= count || !holdsAt(text, end, suffixUnits))
            continue;
        return TokenAt{ at, end + tokenSuffix.size(), index };
    }
    return std::nullopt;
}

QString imageSourceName(const QString &source)
{
    const QString trimmed = source.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        return url.fileName();
    return QFileInfo(trimmed).fileName();
}

quint8 marksOf(QStringView text)
{
    static constexpr auto table = [] {
        std::array<quint8, 128> marks{};
        marks[u'`'] = Backtick;
        marks[u'['] = Bracket;
        marks[u'*'] = Star;
        marks[u'_'] = Underscore;
        marks[u'!'] = Bang;
        return marks;
    }();
    quint8 marks = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight code units at a time: which of the four marks any of them is.
    const __m128i backtick = _mm_set1_epi16(u'`');
    const __m128i bracket = _mm_set1_epi16(u'[');
    const __m128i star = _mm_set1_epi16(u'*');
    const __m128i underscore = _mm_set1_epi16(u'_');
    const __m128i bang = _mm_set1_epi16(u'!');
    __m128i seen[5]
        = { _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128() };
    const char16_t *chars = text.utf16();
    for (; i + 8 <= text.size(); i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
        seen[0] = _mm_or_si128(seen[0], _mm_cmpeq_epi16(v, backtick));
        seen[1] = _mm_or_si128(seen[1], _mm_cmpeq_epi16(v, bracket));
        seen[2] = _mm_or_si128(seen[2], _mm_cmpeq_epi16(v, star));
        seen[3] = _mm_or_si128(seen[3], _mm_cmpeq_epi16(v, underscore));
        seen[4] = _mm_or_si128(seen[4], _mm_cmpeq_epi16(v, bang));
    }
    for (int m = 0; m < 5; ++m)
        marks |= _mm_movemask_epi8(seen[m]) ? quint8(1 << m) : 0;
#endif
    for (const QChar c : text.sliced(i))
        marks |= c.unicode() < 128 ? table[c.unicode()] : 0;
    return marks;
}

QString &Rewriter::replace(qsizetype from, qsizetype to)
{
    if (!m_changed) {
        m_out.truncate(0); // keeps the buffer's capacity
        m_out.reserve(m_in.size() + m_in.size() / 2 + 32);
        m_changed = true;
    }
    appendUnits(m_out, m_in.mid(m_copied, from - m_copied));
    m_copied = to;
    return m_out;
}

bool Rewriter::finish()
{
    if (m_changed)
        appendUnits(m_out, m_in.sliced(m_copied));
    return m_changed;
}

BracketTargets::BracketTargets(QStringView text, QStringView quote, qsizetype minText, Work &work)
    : m_s(text)
    , m_quote(quote)
    , m_minText(minText)
    , m_work(work)
    , m_close([this](qsizetype from) { return Finder(m_s, m_work)(u']', from); })
    , m_stop([this](qsizetype from) {
        qsizetype k = from;
        while (k < m_s.size() && m_s[k] != u')' && !isPatternSpace(m_s[k]))
            ++k;
        m_work.examined += k - from + 1;
        return k;
    })
    , m_quoteEnd([this](qsizetype from) { return Finder(m_s, m_work)(m_quote, from); })
{ }

std::optional<BracketMatch> BracketTargets::at(qsizetype open)
{
    const qsizetype close = m_close(open + 1);
    if (close >= m_s.size() || close - open - 1 < m_minText || close == m_failedClose)
        return std::nullopt;
    const std::optional<std::pair<qsizetype, qsizetype>> tail = tailAfter(close);
    if (!tail) {
        m_failedClose = close;
        return std::nullopt;
    }
    return BracketMatch{ tail->first, m_s.mid(open + 1, close - open - 1),
        m_s.mid(close + 2, tail->second - close - 2) };
}

// The end of the match and of the target, for text that ends at `close`.
std::optional<std::pair<qsizetype, qsizetype>> BracketTargets::tailAfter(qsizetype close)
{
    const qsizetype n = m_s.size();
    if (close + 1 >= n || m_s[close + 1] != u'(')
        return std::nullopt;
    const qsizetype stop = m_stop(close + 2);
    if (stop == close + 2 || stop >= n)
        return std::nullopt;
    if (m_s[stop] == u')') {
        const qsizetype end = balancedTargetEnd(close + 2, stop);
        return std::pair(end + 1, end);
    }
    if (stop != m_titleStop) {
        m_titleStop = stop;
        m_titleEnd = titleEnd(stop);
    }
    if (!m_titleEnd)
        return std::nullopt;
    return std::pair(*m_titleEnd, stop);
}

// The ")" that ends a target which runs from `from` to the first ")" at `stop`: that one, unless the
// target opened parentheses ("https://en.wikipedia.org/wiki/Foo_(bar)"), which the target keeps
// when they close before whitespace. A target looks at most this far past its first ")", so the
// work stays linear in the text.
qsizetype BracketTargets::balancedTargetEnd(qsizetype from, qsizetype stop)
{
    constexpr qsizetype reach = 2048;
    qsizetype depth = 0;
    for (qsizetype k = from; k < stop; ++k)
        depth += m_s[k] == u'(' ? 1 : 0;
    m_work.examined += stop - from;
    if (depth == 0)
        return stop;
    --depth; // the first ")" closes one of them
    const qsizetype last = std::min(m_s.size(), stop + reach);
    for (qsizetype k = stop + 1; k < last; ++k) {
        const QChar c = m_s[k];
        if (isPatternSpace(c))
            break;
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 0) {
                m_work.examined += k - stop;
                return k;
            }
            --depth;
        }
    }
    return stop;
}

// Whitespace, a quoted title and ")" from `stop` on: the end of the match, or nothing.
std::optional<qsizetype> BracketTargets::titleEnd(qsizetype stop)
{
    const qsizetype n = m_s.size();
    qsizetype open = stop;
    while (open < n && isPatternSpace(m_s[open]))
        ++open;
    m_work.examined += open - stop + 1;
    if (!m_s.sliced(open).startsWith(m_quote))
        return std::nullopt;
    const qsizetype closeQuote = m_quoteEnd(open + m_quote.size());
    const qsizetype paren = closeQuote + m_quote.size();
    if (closeQuote >= n || paren >= n || m_s[paren] != u')')
        return std::nullopt;
    return paren + 1;
}

bool letterBefore(QStringView s, qsizetype i)
{
    if (i == 0 || !QChar::isLetterOrNumber(scalarBefore(s, i)))
        return false;
    if (!holdsAt(s, i - tokenSuffix.size(), suffixUnits))
        return true;
    qsizetype k = i - tokenSuffix.size();
    while (k > 0 && s[k - 1].isDigit() && s[k - 1].unicode() < 0x80 && i - k < 32)
        --k;
    return !holdsAt(s, k - tokenPrefix.size(), prefixUnits);
}

bool letterAfter(QStringView s, qsizetype i)
{
    return i < s.size() && QChar::isLetterOrNumber(scalarAt(s, i)) && !startsWithToken(s, i);
}

} // namespace MarkdownInlineScan
