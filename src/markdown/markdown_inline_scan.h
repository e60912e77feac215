#pragma once

#include <QString>
#include <QStringView>

#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The scanners of message markdown's inline level, shared by every converter of it (the transcript
// page's HTML, the native views' styled text). A conversion runs passes over the block's text:
// code spans, images, links, then strong and emphasised text. What a pass finished stands in the
// text as a token (tokenPrefix, a number, tokenSuffix) that later passes leave alone and that the
// converter expands at the end. Each scanner looks at each character a bounded number of times, so
// any text converts in time linear in its length. Pure, safe on any thread.
namespace MarkdownInlineScan {

// Counts the characters the scanners look at (tests use it to show that the work stays linear in
// the length of hostile input).
struct Work {
    qsizetype examined = 0;
};

// The whitespace of the dialect's patterns: space, tab, line feed, vertical tab, form feed, CR.
inline bool isPatternSpace(QChar c)
{
    return c == u' ' || (c.unicode() >= u'\t' && c.unicode() <= u'\r');
}

inline constexpr QLatin1StringView tokenPrefix{ "CVTOKENPLACEHOLDER" };
inline constexpr QLatin1StringView tokenSuffix{ "END" };

// Appends the token of entry `index` to `out`.
void appendToken(QString &out, qsizetype index);

// The next token at or after `from`: its start, end and entry index, for indexes below `count`.
struct TokenAt {
    qsizetype start;
    qsizetype end;
    qsizetype index;
};
std::optional<TokenAt> nextToken(QStringView text, qsizetype from, qsizetype count);

// The last path component of an image's address (trimmed) read as a URL when it has a scheme,
// else as a file path; empty when there is none.
QString imageSourceName(const QString &source);

// Which marks a text holds: a pass whose mark is missing cannot match, and later passes only add
// tokens, entities and tags, none of which holds a mark. Most text of an answer has none.
// An image needs a bang as well as a bracket; a text with only bangs has nothing to convert.
enum Mark : quint8 { Backtick = 1, Bracket = 2, Star = 4, Underscore = 8, Bang = 16 };
inline bool hasNoMarks(quint8 marks)
{
    return (marks & ~Bang) == 0;
}
quint8 marksOf(QStringView text);

// The first position at or after `from` of the code unit `c` in chars[0, size), or `size` when there
// is none. Inline: the passes look for marks a few characters apart, where a library call costs
// more than the search.
inline qsizetype findUnit(const char16_t *chars, qsizetype from, qsizetype size, char16_t c)
{
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
    // Sixteen units a turn while none matches, then eight.
    for (; from + 16 <= size; from += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + from));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + from + 8));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(low, needle), _mm_cmpeq_epi16(high, needle))))
            break;
    }
    for (; from + 8 <= size; from += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + from));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, needle)))
            return from + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    while (from < size && chars[from] != c)
        ++from;
    return from;
}

inline qsizetype findUnit(QStringView text, qsizetype from, QChar c)
{
    return findUnit(text.utf16(), from, text.size(), c.unicode());
}

// The first position at or after `from` of either code unit `a` or `b`, or the text's length.
inline qsizetype findEitherUnit(QStringView text, qsizetype from, QChar a, QChar b)
{
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi16(static_cast<short>(a.unicode()));
    const __m128i second = _mm_set1_epi16(static_cast<short>(b.unicode()));
    for (; from + 8 <= size; from += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + from));
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, first), _mm_cmpeq_epi16(v, second))))
            return from + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    while (from < size && chars[from] != a.unicode() && chars[from] != b.unicode())
        ++from;
    return from;
}

// The text without the units `trim` takes at either end.
template <typename Trim> QStringView trimmedWhere(QStringView text, Trim trim)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && trim(text[from]))
        ++from;
    while (to > from && trim(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// Appends `text` to `out`. The converters make HTML from many short pieces into buffers whose
// capacity is reserved up front, so a piece that fits is copied in place (as the string builder of
// the library does), which costs a fraction of a call to append(); anything else goes through it.
inline void appendUnits(QString &out, QStringView text)
{
    QString::DataPointer &d = out.data_ptr();
    if (!d.needsDetach() && d.freeSpaceAtEnd() > text.size()) {
        char16_t *end = d.data() + d.size;
        std::memcpy(end, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        d.size += text.size();
        end[text.size()] = u'\0';
        return;
    }
    out.append(text);
}

inline void appendUnits(QString &out, QChar c)
{
    const char16_t unit = c.unicode();
    appendUnits(out, QStringView(&unit, 1));
}

// Builds a pass's output in a buffer of the caller's: the input with some ranges replaced. The
// buffer is written only once a range is replaced, so a pass that replaces nothing copies nothing.
class Rewriter
{
public:
    Rewriter(QStringView in, QString &out)
        : m_in(in)
        , m_out(out)
    { }
    // Copies what comes before `from` and skips the input up to `to`; the caller appends the
    // replacement to the output returned.
    QString &replace(qsizetype from, qsizetype to);
    // Copies the rest of the input; whether any range was replaced (else the buffer is untouched
    // and the input is the output).
    bool finish();

private:
    QStringView m_in;
    QString &m_out;
    qsizetype m_copied = 0;
    bool m_changed = false;
};

// The text of one conversion as its passes rewrite it: a pass reads the current text and writes
// into the buffer the current text is not in; the block's own text is never copied.
class Passes
{
public:
    Passes(QStringView text, QString (&buffers)[2])
        : m_current(text)
        , m_buffers(buffers)
    { }

    QStringView current() const { return m_current; }

    // `pass(in, out)` writes the pass's output to `out` and says whether it changed anything.
    template <typename Pass> void run(Pass pass)
    {
        QString &out = m_buffers[m_next];
        if (pass(m_current, out)) {
            m_current = out;
            m_next ^= 1;
        }
    }

private:
    QStringView m_current;
    QString (&m_buffers)[2];
    int m_next = 0;
};

// A pass run into a new string: the pass's output, or the input itself when it replaced nothing.
template <typename Pass> QString rewritten(const QString &text, Pass pass)
{
    QString out;
    return pass(QStringView(text), out) ? out : text;
}

// The first position at or after `from` of a character or text, or the text's length when there
// is none; counts what it looks at.
class Finder
{
public:
    Finder(QStringView text, Work &work)
        : m_text(text)
        , m_work(work)
    { }
    template <typename Needle> qsizetype operator()(Needle needle, qsizetype from) const
    {
        if (from >= m_text.size())
            return m_text.size();
        qsizetype found;
        if constexpr (std::is_convertible_v<Needle, QChar>) {
            found = findUnit(m_text, from, QChar(needle));
        } else {
            const qsizetype at = m_text.indexOf(needle, from);
            found = at < 0 ? m_text.size() : at;
        }
        m_work.examined += found - from + 1;
        return found;
    }

private:
    QStringView m_text;
    Work &m_work;
};

// A search that remembers its last answer. A pass asks with positions that never decrease, and a
// position inside the stretch last scanned has the same answer, so each character is scanned once
// however many starts share it.
class RememberedSearch
{
public:
    using Search = std::function<qsizetype(qsizetype)>;
    explicit RememberedSearch(Search search)
        : m_search(std::move(search))
    { }
    qsizetype operator()(qsizetype from)
    {
        if (m_from < 0 || from < m_from || from > m_found) {
            m_from = from;
            m_found = m_search(from);
        }
        return m_found;
    }

private:
    Search m_search;
    qsizetype m_from = -1;
    qsizetype m_found = -1;
};

struct BracketMatch {
    qsizetype end; // just after the closing ")"
    QStringView text; // between the brackets
    QStringView target; // no whitespace; a ")" only to close a "(" of the target
};

// "[text](target)" or "[text](target <quote>title<quote>)" at an opening bracket: text without "]"
// (at least minText characters), target without whitespace and without ")" but for those that
// close its own "(", the title dropped. The parts
// after the text depend only on where the text ends, so a failed ending is not tried again.
class BracketTargets
{
public:
    BracketTargets(QStringView text, QStringView quote, qsizetype minText, Work &work);
    std::optional<BracketMatch> at(qsizetype open);

private:
    std::optional<std::pair<qsizetype, qsizetype>> tailAfter(qsizetype close);
    qsizetype balancedTargetEnd(qsizetype from, qsizetype stop);
    std::optional<qsizetype> titleEnd(qsizetype stop);

    QStringView m_s;
    QStringView m_quote;
    qsizetype m_minText;
    Work &m_work;
    RememberedSearch m_close;
    RememberedSearch m_stop;
    RememberedSearch m_quoteEnd;
    qsizetype m_failedClose = -1;
    qsizetype m_titleStop = -1;
    std::optional<qsizetype> m_titleEnd;
};

// Every image "![alt](source)" (with an optional quoted title) replaced by what `replace(out, alt,
// source)` appends to the output, written to `result`; whether any was.
template <typename Replace> bool replaceImagesInto(QStringView text, QString &result, Work &work, Replace replace)
{
    const Finder find(text, work);
    BracketTargets targets(text, u"\"", 0, work);
    Rewriter out(text, result);
    const qsizetype n = text.size();
    for (qsizetype i = find(u'!', 0); i < n; i = find(u'!', i + 1)) {
        if (i + 1 >= n || text[i + 1] != u'[')
            continue;
        if (const std::optional<BracketMatch> match = targets.at(i + 1)) {
            replace(out.replace(i, match->end), match->text, match->target);
            i = match->end - 1;
        }
    }
    return out.finish();
}

template <typename Replace> QString replaceImages(const QString &text, Work &work, Replace replace)
{
    return rewritten(text, [&](QStringView in, QString &out) { return replaceImagesInto(in, out, work, replace); });
}

// Code spans: a backtick, one or more characters that are neither a backtick nor a line feed, a
// backtick; each replaced by what `replace(out, code)` appends. Written to `result`; whether any
// was.
template <typename Replace> bool replaceCodeSpansInto(QStringView text, QString &result, Work &work, Replace replace)
{
    const Finder find(text, work);
    Rewriter out(text, result);
    const qsizetype n = text.size();
    qsizetype i = find(u'`', 0);
    while (i < n) {
        const qsizetype k = findEitherUnit(text, i + 1, u'`', u'\n');
        work.examined += k - i;
        if (k < n && text[k] == u'`' && k > i + 1) {
            replace(out.replace(i, k + 1), text.mid(i + 1, k - i - 1));
            i = find(u'`', k + 1);
        } else {
            // Any later span starts at or after the backtick or line feed that ended this one.
            i = find(u'`', k);
        }
    }
    return out.finish();
}

// Links "[text](target)" not preceded by "!", their titles quoted by `quote`: each replaced by what
// `replace(out, text, target)` appends. The text stays in the output for the later passes. Written
// to `result`; whether any was.
template <typename Replace>
bool replaceLinksInto(QStringView text, QString &result, QStringView quote, Work &work, Replace replace)
{
    const Finder find(text, work);
    BracketTargets targets(text, quote, 1, work);
    Rewriter out(text, result);
    qsizetype i = find(u'[', 0);
    while (i < text.size()) {
        if (i == 0 || text[i - 1] != u'!') {
            if (const std::optional<BracketMatch> match = targets.at(i)) {
                replace(out.replace(i, match->end), match->text, match->target);
                i = find(u'[', match->end);
                continue;
            }
        }
        i = find(u'[', i + 1);
    }
    return out.finish();
}

// Whether an underscore at a word's edge touches a letter or digit on the given side. A token
// stands for code, an image or a link, which count as punctuation, as their marks would.
bool letterBefore(QStringView s, qsizetype i);
bool letterAfter(QStringView s, qsizetype i);

// Strong ("**text**", "__text__", width 2) or emphasised ("*text*", "_text_", width 1) text: text
// that starts with neither the mark nor a line feed and holds no mark; a single mark is not part of
// a doubled one. An underscore does not open after, or close before, a letter or digit, so
// underscores inside a word ("snake_case_name") stay as written. Each match is replaced by what
// `wrap(out, inner)` appends. Written to `result`; whether any was.
template <typename Wrap>
bool replaceEmphasisInto(QStringView text, QString &result, QChar mark, int width, Work &work, Wrap wrap)
{
    const Finder find(text, work);
    Rewriter out(text, result);
    const qsizetype n = text.size();
    const bool underscore = mark == u'_';
    for (qsizetype i = find(mark, 0); i < n; i = find(mark, i + 1)) {
        const qsizetype inner = i + width;
        if (inner >= n || text[inner - 1] != mark || text[inner] == mark || text[inner] == u'\n')
            continue;
        if ((width == 1 && i > 0 && text[i - 1] == mark) || (underscore && letterBefore(text, i)))
            continue;
        const qsizetype close = find(mark, inner + 1);
        const qsizetype after = close + width;
        if (after > n || text[after - 1] != mark || (width == 1 && after < n && text[after] == mark)
            || (underscore && letterAfter(text, after)))
            continue;
        wrap(out.replace(i, after), text.mid(inner, close - inner));
        i = after - 1;
    }
    return out.finish();
}

// The strong and emphasis passes in the dialect's order (doubled marks first, stars before
// underscores), for the marks the text holds; `wrap(out, inner, width)`. `pass(run)` runs each:
// `run(in, out)` writes the pass's output and says whether it replaced anything.
template <typename Pass, typename Wrap> void forEachEmphasisPass(quint8 marks, Work &work, Pass pass, Wrap wrap)
{
    for (const int width : { 2, 1 }) {
        const auto wrapWidth = [&](QString &out, QStringView inner) { wrap(out, inner, width); };
        for (const QChar mark : { QChar(u'*'), QChar(u'_') }) {
            if (marks & (mark == u'*' ? Star : Underscore))
                pass([&](QStringView in, QString &out) {
                    return replaceEmphasisInto(in, out, mark, width, work, wrapWidth);
                });
        }
    }
}

} // namespace MarkdownInlineScan
