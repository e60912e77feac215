#include "ui/webtranscript/html/html_escaping.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace HtmlEscaping {

namespace {

// The five characters the rule changes all lie below 64: one bit each.
constexpr quint64 specialBits
    = (quint64(1) << u'&') | (quint64(1) << u'<') | (quint64(1) << u'>') | (quint64(1) << u'"') | (quint64(1) << u'\'');

inline bool isSpecial(char16_t c)
{
    return c < 64 && (specialBits >> c) & 1;
}

// The position of the first character the rule changes, or the text's length.
qsizetype firstSpecial(const char16_t *chars, qsizetype from, qsizetype size)
{
#ifdef __SSE2__
    // Eight code units at a time while none of them is special.
    const __m128i amp = _mm_set1_epi16(u'&');
    const __m128i lt = _mm_set1_epi16(u'<');
    const __m128i gt = _mm_set1_epi16(u'>');
    const __m128i quot = _mm_set1_epi16(u'"');
    const __m128i apos = _mm_set1_epi16(u'\'');
    const auto hits = [&](qsizetype at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + at));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, amp), _mm_cmpeq_epi16(v, lt)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, gt), _mm_cmpeq_epi16(v, quot)), _mm_cmpeq_epi16(v, apos)));
    };
    // Sixteen units a turn while none is special, then eight.
    for (; from + 16 <= size; from += 16) {
        if (_mm_movemask_epi8(_mm_or_si128(hits(from), hits(from + 8))))
            break;
    }
    for (; from + 8 <= size; from += 8) {
        if (const int mask = _mm_movemask_epi8(hits(from)))
            return from + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    while (from < size && !isSpecial(chars[from]))
        ++from;
    return from;
}

QStringView entity(char16_t c)
{
    switch (c) {
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'"':
        return u"&quot;";
    default:
        return u"&#39;";
    }
}

// Appends the text from `from` on, its first character (if any) being one the rule changes.
void appendEscapedFrom(QString &out, const char16_t *chars, qsizetype from, qsizetype size)
{
    while (from < size) {
        MarkdownInlineScan::appendUnits(out, entity(chars[from]));
        const qsizetype next = firstSpecial(chars, from + 1, size);
        MarkdownInlineScan::appendUnits(out, QStringView(chars + from + 1, next - from - 1));
        from = next;
    }
}

} // namespace

QString escapeHTML(QStringView text)
{
    const char16_t *chars = text.utf16();
    const qsizetype first = firstSpecial(chars, 0, text.size());
    if (first == text.size())
        return text.toString();
    QString out;
    out.reserve(text.size() + text.size() / 8 + 16);
    MarkdownInlineScan::appendUnits(out, text.first(first));
    appendEscapedFrom(out, chars, first, text.size());
    return out;
}

void escapeHTMLIn(QString &text)
{
    if (firstSpecial(QStringView(text).utf16(), 0, text.size()) < text.size())
        text = escapeHTML(text);
}

bool escapeHTMLInto(QStringView text, QString &out)
{
    const char16_t *chars = text.utf16();
    const qsizetype first = firstSpecial(chars, 0, text.size());
    if (first == text.size())
        return false;
    out.truncate(0); // keeps the buffer's capacity
    out.reserve(text.size() + text.size() / 8 + 16);
    MarkdownInlineScan::appendUnits(out, text.first(first));
    appendEscapedFrom(out, chars, first, text.size());
    return true;
}

void appendEscapedHTML(QString &out, QStringView text)
{
    const char16_t *chars = text.utf16();
    const qsizetype first = firstSpecial(chars, 0, text.size());
    MarkdownInlineScan::appendUnits(out, text.first(first));
    appendEscapedFrom(out, chars, first, text.size());
}

static QString capture(const QStringList &captures, qsizetype index)
{
    return index < captures.size() ? captures.at(index) : QString();
}

QString strongEmphasisHTML(const QStringList &captures)
{
    QString html;
    appendStrongEmphasisHTML(html, capture(captures, 1));
    return html;
}

QString emphasisHTML(const QStringList &captures)
{
    QString html;
    appendEmphasisHTML(html, capture(captures, 1));
    return html;
}

void appendStrongEmphasisHTML(QString &out, QStringView text)
{
    MarkdownInlineScan::appendUnits(out, u"<strong>");
    MarkdownInlineScan::appendUnits(out, text);
    MarkdownInlineScan::appendUnits(out, u"</strong>");
}

void appendEmphasisHTML(QString &out, QStringView text)
{
    MarkdownInlineScan::appendUnits(out, u"<em>");
    MarkdownInlineScan::appendUnits(out, text);
    MarkdownInlineScan::appendUnits(out, u"</em>");
}

QString imagePlaceholderText(const QStringList &captures)
{
    QString name = imageSourceName(capture(captures, 2));
    if (name.isEmpty())
        name = u"image"_s;
    return "[Image: "_L1 + name + u']';
}

} // namespace HtmlEscaping
