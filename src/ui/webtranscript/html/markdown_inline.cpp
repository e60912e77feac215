#include "ui/webtranscript/html/markdown_inline.h"

#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/markdown_links.h"

#include <array>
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

// A search for the first letter is quicker than one for the whole prefix.
qsizetype nextTokenStart(QStringView text, qsizetype from)
{
    for (qsizetype at = text.indexOf(tokenPrefix.front(), from); at >= 0;
         at = text.indexOf(tokenPrefix.front(), at + 1)) {
        if (text.sliced(at).startsWith(tokenPrefix))
            return at;
    }
    return -1;
}

void appendNumber(QString &out, qsizetype number)
{
    char16_t digits[20];
    qsizetype count = 0;
    do {
        digits[count++] = u'0' + number % 10;
        number /= 10;
    } while (number > 0);
    while (count > 0)
        out += QChar(digits[--count]);
}

class Tokens
{
public:
    // Records the HTML and appends its token to `out`. Tokens inside the HTML (a code span in an
    // image's alt text or a link's target) are put back first, so the final restoration is one pass.
    void add(QString &out, QString html)
    {
        out += tokenPrefix;
        appendNumber(out, m_html.size());
        out += tokenSuffix;
        m_html.append(!m_html.isEmpty() && nextTokenStart(html, 0) >= 0 ? restore(html) : std::move(html));
    }

    QString restore(const QString &text) const
    {
        if (m_html.isEmpty())
            return text;
        QString out;
        qsizetype copied = 0;
        for (qsizetype at = nextTokenStart(text, 0); at >= 0; at = nextTokenStart(text, at + 1)) {
            qsizetype end = at + tokenPrefix.size();
            qsizetype index = 0;
            while (end < text.size() && text[end] >= u'0' && text[end] <= u'9' && index < m_html.size()) {
                index = index * 10 + (text[end].unicode() - u'0');
                ++end;
            }
            if (end == at + tokenPrefix.size() || index >= m_html.size()
                || !QStringView(text).sliced(end).startsWith(tokenSuffix))
                continue;
            if (out.isEmpty())
                out.reserve(text.size() + text.size() / 2);
            out += QStringView(text).mid(copied, at - copied);
            out += m_html.at(index);
            copied = end + tokenSuffix.size();
            at = copied - 1;
        }
        if (copied == 0)
            return text;
        out += QStringView(text).sliced(copied);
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
    // Copies what comes before `from` and skips the input up to `to`; the caller appends the
    // replacement to the output returned.
    QString &replace(qsizetype from, qsizetype to)
    {
        if (!m_changed)
            m_out.reserve(m_in.size() + m_in.size() / 2 + 32);
        m_out += QStringView(m_in).mid(m_copied, from - m_copied);
        m_copied = to;
        m_changed = true;
        return m_out;
    }
    QString result()
    {
        if (!m_changed)
            return m_in;
        m_out += QStringView(m_in).sliced(m_copied);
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

// Every image "![alt](source)" (with an optional quoted title) replaced by what `replace(out, alt,
// source)` appends to the output.
template <typename Replace> QString replaceImages(const QString &text, Work &work, Replace replace)
{
    const Finder find(text, work);
    BracketTargets targets(text, u"\"", 0, work);
    Rewriter out(text);
    const qsizetype n = text.size();
    for (qsizetype i = find(u'!', 0); i < n; i = find(u'!', i + 1)) {
        if (i + 1 >= n || text[i + 1] != u'[')
            continue;
        if (const std::optional<BracketMatch> match = targets.at(i + 1)) {
            replace(out.replace(i, match->end), match->text, match->target);
            i = match->end - 1;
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
            tokens.add(out.replace(i, k + 1), std::move(html));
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
                QString &html = out.replace(i, match->end);
                tokens.add(html, std::move(open));
                html += match->text;
                html += "</a>"_L1;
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
        const QStringView emphasised = QStringView(text).mid(inner, close - inner);
        if (width == 2)
            HtmlEscaping::appendStrongEmphasisHTML(out.replace(i, after), emphasised);
        else
            HtmlEscaping::appendEmphasisHTML(out.replace(i, after), emphasised);
        i = after - 1;
    }
    return out.result();
}

} // namespace

void appendHTML(QString &out, QStringView text, bool showImages, const QString &projectFolder, Work *work)
{
    // Which marks the text holds: a pass whose mark is missing cannot match, and later passes only
    // add tokens, entities and tags, none of which holds a mark. Most text of an answer has none.
    enum Mark : quint8 { Backtick = 1, Bracket = 2, Star = 4, Underscore = 8 };
    static constexpr auto marksOf = [] {
        std::array<quint8, 128> table{};
        table[u'`'] = Backtick;
        table[u'['] = Bracket;
        table[u'*'] = Star;
        table[u'_'] = Underscore;
        return table;
    }();
    quint8 marks = 0;
    for (const QChar c : text)
        marks |= c.unicode() < 128 ? marksOf[c.unicode()] : 0;
    if (marks == 0) {
        HtmlEscaping::appendEscapedHTML(out, text);
        return;
    }
    Work ownWork;
    Work &counted = work ? *work : ownWork;
    Tokens tokens;
    QString s = text.toString();
    if (marks & Backtick)
        s = replaceCodeSpans(s, tokens, counted);
    if (marks & Bracket)
        s = replaceImages(s, counted, [&](QString &html, QStringView alt, QStringView target) {
            tokens.add(html, imageHTML(alt, target, showImages, projectFolder));
        });
    s = HtmlEscaping::escapeHTML(s);
    if (marks & Bracket)
        s = replaceLinks(s, projectFolder, tokens, counted);
    for (const int width : { 2, 1 }) {
        if (marks & Star)
            s = replaceEmphasis(s, u'*', width, counted);
        if (marks & Underscore)
            s = replaceEmphasis(s, u'_', width, counted);
    }
    out += tokens.restore(s);
}

QString toHTML(QStringView text, bool showImages, const QString &projectFolder, Work *work)
{
    QString html;
    appendHTML(html, text, showImages, projectFolder, work);
    return html;
}

QString hideImagesIfDisabled(QStringView text, bool showImages, Work *work)
{
    if (showImages || !text.contains(u"!["))
        return text.toString();
    Work ownWork;
    return replaceImages(text.toString(), work ? *work : ownWork, [](QString &out, QStringView, QStringView target) {
        out += HtmlEscaping::imagePlaceholderText({ QString(), QString(), target.toString() });
    });
}

} // namespace MarkdownInline
