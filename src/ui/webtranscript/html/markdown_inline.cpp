#include "ui/webtranscript/html/markdown_inline.h"

#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/markdown_links.h"

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace MarkdownInline {

namespace {

// Finished HTML that later passes must not touch stands in the text as a token of capital letters
// and digits until the end, so no pass (escape, links, emphasis) changes it.
constexpr QLatin1StringView tokenPrefix = "CVTOKENPLACEHOLDER"_L1;
constexpr QLatin1StringView tokenSuffix = "END"_L1;

// The whitespace of the dialect's patterns: space, tab, line feed, vertical tab, form feed, CR.
bool isPatternSpace(QChar c)
{
    return c == u' ' || (c.unicode() >= u'\t' && c.unicode() <= u'\r');
}

class Tokens
{
public:
    // The token for this HTML. Tokens inside it (a code span in an image's alt text or a link's
    // target) are put back first, so the final restoration is one pass.
    QString add(const QString &html)
    {
        const QString token = tokenPrefix + QString::number(m_html.size()) + tokenSuffix;
        m_html.append(html.contains(tokenPrefix) ? restore(html) : html);
        return token;
    }

    QString restore(const QString &text) const
    {
        if (m_html.isEmpty())
            return text;
        QString out;
        qsizetype copied = 0;
        for (qsizetype at = text.indexOf(tokenPrefix); at >= 0; at = text.indexOf(tokenPrefix, at + 1)) {
            qsizetype end = at + tokenPrefix.size();
            while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
                ++end;
            bool ok = false;
            const qsizetype index = text.mid(at + tokenPrefix.size(), end - at - tokenPrefix.size()).toLongLong(&ok);
            if (!ok || index >= m_html.size() || !QStringView(text).sliced(end).startsWith(tokenSuffix))
                continue;
            out.append(QStringView(text).mid(copied, at - copied));
            out.append(m_html.at(index));
            copied = end + tokenSuffix.size();
            at = copied - 1;
        }
        if (copied == 0)
            return text;
        out.append(QStringView(text).sliced(copied));
        return out;
    }

private:
    QStringList m_html;
};

// Builds a pass's output: the input with some ranges replaced; the input itself when none was.
class Rewriter
{
public:
    explicit Rewriter(const QString &in)
        : m_in(in)
    { }
    void replace(qsizetype from, qsizetype to, QStringView with)
    {
        if (m_copied == 0 && !m_changed)
            m_out.reserve(m_in.size() + m_in.size() / 4 + 16);
        m_out.append(QStringView(m_in).mid(m_copied, from - m_copied));
        m_out.append(with);
        m_copied = to;
        m_changed = true;
    }
    QString result()
    {
        if (!m_changed)
            return m_in;
        m_out.append(QStringView(m_in).sliced(m_copied));
        return std::move(m_out);
    }

private:
    const QString &m_in;
    QString m_out;
    qsizetype m_copied = 0;
    bool m_changed = false;
};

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
        const qsizetype at = m_text.indexOf(needle, from);
        const qsizetype found = at < 0 ? m_text.size() : at;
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
template <typename Search> class RememberedSearch
{
public:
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
    QStringView target; // no whitespace, no ")"
};

// "[text](target)" or "[text](target <quote>title<quote>)" at an opening bracket: text without "]"
// (at least minText characters), target without ")" or whitespace, the title dropped. The parts
// after the text depend only on where the text ends, so a failed ending is not tried again.
class BracketTargets
{
public:
    BracketTargets(QStringView text, QStringView quote, qsizetype minText, Work &work)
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

    std::optional<BracketMatch> at(qsizetype open)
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

private:
    // The end of the match and of the target, for text that ends at `close`.
    std::optional<std::pair<qsizetype, qsizetype>> tailAfter(qsizetype close)
    {
        const qsizetype n = m_s.size();
        if (close + 1 >= n || m_s[close + 1] != u'(')
            return std::nullopt;
        const qsizetype stop = m_stop(close + 2);
        if (stop == close + 2 || stop >= n)
            return std::nullopt;
        if (m_s[stop] == u')')
            return std::pair(stop + 1, stop);
        if (stop != m_titleStop) {
            m_titleStop = stop;
            m_titleEnd = titleEnd(stop);
        }
        if (!m_titleEnd)
            return std::nullopt;
        return std::pair(*m_titleEnd, stop);
    }

    // Whitespace, a quoted title and ")" from `stop` on: the end of the match, or nothing.
    std::optional<qsizetype> titleEnd(qsizetype stop)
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

    using Search = std::function<qsizetype(qsizetype)>;
    QStringView m_s;
    QStringView m_quote;
    qsizetype m_minText;
    Work &m_work;
    RememberedSearch<Search> m_close;
    RememberedSearch<Search> m_stop;
    RememberedSearch<Search> m_quoteEnd;
    qsizetype m_failedClose = -1;
    qsizetype m_titleStop = -1;
    std::optional<qsizetype> m_titleEnd;
};

// Every image "![alt](source)" (with an optional quoted title) replaced by `replace(alt, source)`.
template <typename Replace> QString replaceImages(const QString &text, Work &work, Replace replace)
{
    const Finder find(text, work);
    BracketTargets targets(text, u"\"", 0, work);
    Rewriter out(text);
    qsizetype i = find(u"![", 0);
    while (i < text.size()) {
        if (const std::optional<BracketMatch> match = targets.at(i + 1)) {
            out.replace(i, match->end, replace(match->text, match->target));
            i = find(u"![", match->end);
        } else {
            i = find(u"![", i + 1);
        }
    }
    return out.result();
}

// Code spans: a backtick, one or more characters that are neither a backtick nor a line feed, a
// backtick.
QString replaceCodeSpans(const QString &text, Tokens &tokens, Work &work)
{
    const Finder find(text, work);
    Rewriter out(text);
    const qsizetype n = text.size();
    qsizetype i = find(u'`', 0);
    while (i < n) {
        qsizetype k = i + 1;
        while (k < n && text[k] != u'`' && text[k] != u'\n')
            ++k;
        work.examined += k - i;
        if (k < n && text[k] == u'`' && k > i + 1) {
            QString html = u"<code>"_s;
            HtmlEscaping::appendEscapedHTML(html, QStringView(text).mid(i + 1, k - i - 1));
            html += "</code>"_L1;
            out.replace(i, k + 1, tokens.add(html));
            i = find(u'`', k + 1);
        } else {
            // Any later span starts at or after the backtick or line feed that ended this one.
            i = find(u'`', k);
        }
    }
    return out.result();
}

QString imageHTML(QStringView alt, QStringView target, bool showImages, const QString &projectFolder)
{
    const QString source = target.trimmed().toString();
    const QString name = HtmlEscaping::imageSourceName(source);
    if (showImages) {
        if (const std::optional<QString> src = MarkdownLinks::resolvedImageSource(source, projectFolder);
            src && !src->isEmpty()) {
            const QStringView label = !alt.isEmpty() ? alt
                : !name.isEmpty()                    ? QStringView(name)
                                                     : QStringView(u"image");
            QString html = u"<img loading=\"lazy\" alt=\""_s;
            HtmlEscaping::appendEscapedHTML(html, label);
            html += "\" src=\""_L1;
            HtmlEscaping::appendEscapedHTML(html, *src);
            html += "\">"_L1;
            return html;
        }
    }
    return HtmlEscaping::escapeHTML(HtmlEscaping::imagePlaceholderText({ QString(), QString(), source }));
}

// The inverse of escapeHTML for its five entities.
QString unescapeHTML(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    static constexpr std::pair<QLatin1StringView, QChar> entities[] = { { "&amp;"_L1, u'&' }, { "&lt;"_L1, u'<' },
        { "&gt;"_L1, u'>' }, { "&quot;"_L1, u'"' }, { "&#39;"_L1, u'\'' } };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == u'&') {
            for (const auto &[entity, character] : entities) {
                if (text.sliced(i).startsWith(entity)) {
                    out += character;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// Links in the escaped text: the opening tag becomes a token, so the emphasis passes change the
// link's text but never its href.
QString replaceLinks(const QString &text, const QString &projectFolder, Tokens &tokens, Work &work)
{
    const Finder find(text, work);
    BracketTargets targets(text, u"&quot;", 1, work);
    Rewriter out(text);
    qsizetype i = find(u'[', 0);
    while (i < text.size()) {
        if (i == 0 || text[i - 1] != u'!') {
            if (const std::optional<BracketMatch> match = targets.at(i)) {
                // The target was read from escaped text: the href is made from the target as written
                // and escaped once for the attribute.
                QString open = u"<a href=\""_s;
                HtmlEscaping::appendEscapedHTML(
                    open, MarkdownLinks::linkHref(unescapeHTML(match->target), projectFolder));
                open += "\">"_L1;
                out.replace(i, match->end, tokens.add(open).append(match->text).append("</a>"_L1));
                i = find(u'[', match->end);
                continue;
            }
        }
        i = find(u'[', i + 1);
    }
    return out.result();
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

// Whether an underscore at a word's edge touches a letter or digit on the given side. A token
// stands for code, an image or a link tag, which count as punctuation, as their marks would.
bool letterBefore(QStringView s, qsizetype i)
{
    if (i == 0 || !QChar::isLetterOrNumber(scalarBefore(s, i)))
        return false;
    if (!s.first(i).endsWith(tokenSuffix))
        return true;
    qsizetype k = i - tokenSuffix.size();
    while (k > 0 && s[k - 1].isDigit() && s[k - 1].unicode() < 0x80 && i - k < 32)
        --k;
    return !s.first(k).endsWith(tokenPrefix);
}

bool letterAfter(QStringView s, qsizetype i)
{
    return i < s.size() && QChar::isLetterOrNumber(scalarAt(s, i)) && !s.sliced(i).startsWith(tokenPrefix);
}

// Strong ("**text**", "__text__", width 2) or emphasised ("*text*", "_text_", width 1) text: text
// that starts with neither the mark nor a line feed and holds no mark; a single mark is not part of
// a doubled one. An underscore does not open after, or close before, a letter or digit, so
// underscores inside a word ("snake_case_name") stay as written.
QString replaceEmphasis(const QString &text, QChar mark, int width, Work &work)
{
    const Finder find(text, work);
    Rewriter out(text);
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
        const QStringList groups{ QString(), text.mid(inner, close - inner) };
        out.replace(
            i, after, width == 2 ? HtmlEscaping::strongEmphasisHTML(groups) : HtmlEscaping::emphasisHTML(groups));
        i = after - 1;
    }
    return out.result();
}

} // namespace

QString toHTML(QStringView text, bool showImages, const QString &projectFolder, Work *work)
{
    Work ownWork;
    Work &counted = work ? *work : ownWork;
    Tokens tokens;
    QString s = text.toString();
    if (s.contains(u'`'))
        s = replaceCodeSpans(s, tokens, counted);
    if (s.contains(u"!["))
        s = replaceImages(s, counted, [&](QStringView alt, QStringView target) {
            return tokens.add(imageHTML(alt, target, showImages, projectFolder));
        });
    s = HtmlEscaping::escapeHTML(s);
    if (s.contains(u"]("))
        s = replaceLinks(s, projectFolder, tokens, counted);
    if (s.contains(u"**"))
        s = replaceEmphasis(s, u'*', 2, counted);
    if (s.contains(u"__"))
        s = replaceEmphasis(s, u'_', 2, counted);
    for (const QChar mark : { u'*', u'_' }) {
        if (s.contains(mark))
            s = replaceEmphasis(s, mark, 1, counted);
    }
    return tokens.restore(s);
}

QString hideImagesIfDisabled(QStringView text, bool showImages, Work *work)
{
    if (showImages || !text.contains(u"!["))
        return text.toString();
    Work ownWork;
    return replaceImages(text.toString(), work ? *work : ownWork, [](QStringView, QStringView target) {
        return HtmlEscaping::imagePlaceholderText({ QString(), QString(), target.toString() });
    });
}

} // namespace MarkdownInline
