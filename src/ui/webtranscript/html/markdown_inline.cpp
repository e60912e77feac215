#include "ui/webtranscript/html/markdown_inline.h"

#include "markdown/markdown_inline_scan.h"
#include "markdown/markdown_links.h"
#include "ui/webtranscript/html/html_escaping.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace MarkdownInline {

namespace {

using namespace MarkdownInlineScan;

enum class LineFeeds { Kept, Breaks };

// Writes the text through `write(line)` with each of its line feeds as a line break appended to
// `out` when asked; else the whole text is one line.
template <typename Write> void writeLines(QString &out, QStringView text, LineFeeds lineFeeds, Write write)
{
    qsizetype copied = 0;
    if (lineFeeds == LineFeeds::Breaks) {
        for (qsizetype at = findUnit(text, 0, u'\n'); at < text.size(); at = findUnit(text, copied, u'\n')) {
            write(text.mid(copied, at - copied));
            appendUnits(out, u"<br>");
            copied = at + 1;
        }
    }
    write(text.sliced(copied));
}

// Appends the text, each of its line feeds as a line break when asked.
void appendLines(QString &out, QStringView text, LineFeeds lineFeeds)
{
    writeLines(out, text, lineFeeds, [&out](QStringView line) { appendUnits(out, line); });
}

// Finished HTML that later passes must not touch, held under the tokens that stand for it. The
// entries lie end to end in one buffer of the scratch space.
class Tokens
{
public:
    Tokens(QString &html, QList<qsizetype> &ends)
        : m_html(html)
        , m_ends(ends)
    {
        m_html.truncate(0); // keeps the buffers' capacity
        m_ends.resize(0);
        // Room for the tokens of a usual block, so a conversion grows these once or not at all.
        m_html.reserve(512);
        m_ends.reserve(16);
    }

    bool isEmpty() const { return m_ends.isEmpty(); }

    // Appends the token of a new entry to `out` and returns the buffer to append the entry's HTML
    // to; close() ends the entry.
    QString &open(QString &out)
    {
        appendToken(out, m_ends.size());
        return m_html;
    }

    // Tokens inside the entry (a code span in an image's alt text or a link's target) are put back
    // here, so the final restoration is one pass.
    void close()
    {
        const qsizetype start = m_ends.isEmpty() ? 0 : m_ends.last();
        if (!m_ends.isEmpty() && nextToken(QStringView(m_html).sliced(start), 0, m_ends.size())) {
            QString restored;
            appendRestored(restored, QStringView(m_html).sliced(start));
            m_html.truncate(start);
            m_html += restored;
        }
        m_ends.append(m_html.size());
    }

    // Appends the text with its tokens expanded to `out`, which is not the entries' buffer.
    void appendRestored(QString &out, QStringView text, LineFeeds lineFeeds = LineFeeds::Kept) const
    {
        qsizetype copied = 0;
        if (!m_ends.isEmpty()) {
            for (auto token = nextToken(text, 0, m_ends.size()); token;
                 token = nextToken(text, copied, m_ends.size())) {
                appendLines(out, text.mid(copied, token->start - copied), lineFeeds);
                const qsizetype start = token->index == 0 ? 0 : m_ends.at(token->index - 1);
                appendLines(out, QStringView(m_html).mid(start, m_ends.at(token->index) - start), lineFeeds);
                copied = token->end;
            }
        }
        appendLines(out, text.sliced(copied), lineFeeds);
    }

private:
    QString &m_html;
    QList<qsizetype> &m_ends;
};

void appendImageHTML(QString &out, QStringView alt, QStringView target, bool showImages, const QString &projectFolder)
{
    const QString source = target.trimmed().toString();
    const QString name = HtmlEscaping::imageSourceName(source);
    if (showImages) {
        if (const std::optional<QString> src = MarkdownLinks::resolvedImageSource(source, projectFolder);
            src && !src->isEmpty()) {
            const QStringView label = !alt.isEmpty() ? alt
                : !name.isEmpty()                    ? QStringView(name)
                                                     : QStringView(u"image");
            if (!MarkdownLinks::isPageImageSource(*src)) {
                // The page loads nothing from the network: a quiet chip with the picture's name stands
                // where a broken frame would.
                appendUnits(out, u"<span class=\"cv-image-placeholder\" role=\"img\" aria-label=\"Image: ");
                HtmlEscaping::appendEscapedHTML(out, label);
                appendUnits(out, u"\" title=\"");
                HtmlEscaping::appendEscapedHTML(out, *src);
                appendUnits(out,
                    u"\"><span class=\"cv-image-placeholder-glyph\" aria-hidden=\"true\"></span>"
                    u"<span class=\"cv-image-placeholder-label\" aria-hidden=\"true\">");
                HtmlEscaping::appendEscapedHTML(out, label);
                appendUnits(out, u"</span></span>");
                return;
            }
            appendUnits(out, u"<img loading=\"lazy\" alt=\"");
            HtmlEscaping::appendEscapedHTML(out, label);
            appendUnits(out, u"\" src=\"");
            HtmlEscaping::appendEscapedHTML(out, *src);
            appendUnits(out, u"\">");
            return;
        }
    }
    HtmlEscaping::appendEscapedHTML(out, HtmlEscaping::imagePlaceholderText({ QString(), QString(), source }));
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

void appendConverted(QString &out, QStringView text, bool showImages, const QString &projectFolder, Scratch &scratch,
    Work *work, LineFeeds lineFeeds)
{
    quint8 marks = marksOf(text);
    if (hasNoMarks(marks)) {
        // Escaping neither makes nor takes a line feed, so the text can be escaped line by line.
        writeLines(out, text, lineFeeds, [&out](QStringView line) { HtmlEscaping::appendEscapedHTML(out, line); });
        return;
    }
    Work ownWork;
    Work &counted = work ? *work : ownWork;
    Tokens tokens(scratch.tokenHTML, scratch.tokenEnds);
    Passes passes(text, scratch.passes);
    if (marks & Backtick)
        passes.run([&](QStringView in, QString &result) {
            return replaceCodeSpansInto(in, result, counted, [&](QString &html, QStringView code) {
                QString &span = tokens.open(html);
                appendUnits(span, u"<code>");
                HtmlEscaping::appendEscapedHTML(span, code);
                appendUnits(span, u"</code>");
                tokens.close();
            });
        });
    if ((marks & Bang) && (marks & Bracket))
        passes.run([&](QStringView in, QString &result) {
            return replaceImagesInto(in, result, counted, [&](QString &html, QStringView alt, QStringView target) {
                appendImageHTML(tokens.open(html), alt, target, showImages, projectFolder);
                tokens.close();
            });
        });
    // Marks inside code and images are gone; the passes after skip what the rest of the text lacks.
    if (!tokens.isEmpty())
        marks = marksOf(passes.current());
    passes.run(HtmlEscaping::escapeHTMLInto);
    // Links in the escaped text: the opening tag becomes a token, so the emphasis passes change the
    // link's text but never its href. The target was read from escaped text: the href is made from
    // the target as written and escaped once for the attribute.
    if (marks & Bracket)
        passes.run([&](QStringView in, QString &result) {
            return replaceLinksInto(
                in, result, u"&quot;", counted, [&](QString &html, QStringView linkText, QStringView target) {
                    QString &open = tokens.open(html);
                    appendUnits(open, u"<a href=\"");
                    HtmlEscaping::appendEscapedHTML(open, MarkdownLinks::linkHref(unescapeHTML(target), projectFolder));
                    appendUnits(open, u"\">");
                    tokens.close();
                    appendUnits(html, linkText);
                    appendUnits(html, u"</a>");
                });
        });
    forEachEmphasisPass(
        marks, counted, [&](auto pass) { passes.run(pass); },
        [](QString &html, QStringView inner, int width) {
            if (width == 2)
                HtmlEscaping::appendStrongEmphasisHTML(html, inner);
            else
                HtmlEscaping::appendEmphasisHTML(html, inner);
        });
    tokens.appendRestored(out, passes.current(), lineFeeds);
}

} // namespace

void appendHTML(
    QString &out, QStringView text, bool showImages, const QString &projectFolder, Scratch &scratch, Work *work)
{
    appendConverted(out, text, showImages, projectFolder, scratch, work, LineFeeds::Kept);
}

void appendHTMLWithLineBreaks(
    QString &out, QStringView text, bool showImages, const QString &projectFolder, Scratch &scratch)
{
    appendConverted(out, text, showImages, projectFolder, scratch, nullptr, LineFeeds::Breaks);
}

void appendHTML(QString &out, QStringView text, bool showImages, const QString &projectFolder, Work *work)
{
    Scratch scratch;
    appendHTML(out, text, showImages, projectFolder, scratch, work);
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
