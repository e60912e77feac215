#include "ui/webtranscript/html/markdown_inline.h"

#include "markdown/markdown_inline_scan.h"
#include "markdown/markdown_links.h"
#include "ui/webtranscript/html/html_escaping.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace MarkdownInline {

namespace {

using namespace MarkdownInlineScan;

// Finished HTML that later passes must not touch, held under the tokens that stand for it.
class Tokens
{
public:
    // Records the HTML and appends its token to `out`. Tokens inside the HTML (a code span in an
    // image's alt text or a link's target) are put back first, so the final restoration is one pass.
    void add(QString &out, QString html)
    {
        appendToken(out, m_html.size());
        m_html.append(!m_html.isEmpty() && nextToken(html, 0, m_html.size()) ? restore(html) : std::move(html));
    }

    QString restore(const QString &text) const
    {
        if (m_html.isEmpty())
            return text;
        QString out;
        qsizetype copied = 0;
        for (auto token = nextToken(text, 0, m_html.size()); token; token = nextToken(text, copied, m_html.size())) {
            if (out.isEmpty())
                out.reserve(text.size() + text.size() / 2);
            out += QStringView(text).mid(copied, token->start - copied);
            out += m_html.at(token->index);
            copied = token->end;
        }
        if (copied == 0)
            return text;
        out += QStringView(text).sliced(copied);
        return out;
    }

private:
    QStringList m_html;
};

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

} // namespace

void appendHTML(QString &out, QStringView text, bool showImages, const QString &projectFolder, Work *work)
{
    const quint8 marks = marksOf(text);
    if (marks == 0) {
        HtmlEscaping::appendEscapedHTML(out, text);
        return;
    }
    Work ownWork;
    Work &counted = work ? *work : ownWork;
    Tokens tokens;
    QString s = text.toString();
    if (marks & Backtick)
        s = replaceCodeSpans(s, counted, [&](QString &html, QStringView code) {
            QString span = u"<code>"_s;
            HtmlEscaping::appendEscapedHTML(span, code);
            span += "</code>"_L1;
            tokens.add(html, std::move(span));
        });
    if (marks & Bracket)
        s = replaceImages(s, counted, [&](QString &html, QStringView alt, QStringView target) {
            tokens.add(html, imageHTML(alt, target, showImages, projectFolder));
        });
    s = HtmlEscaping::escapeHTML(s);
    // Links in the escaped text: the opening tag becomes a token, so the emphasis passes change the
    // link's text but never its href. The target was read from escaped text: the href is made from
    // the target as written and escaped once for the attribute.
    if (marks & Bracket)
        s = replaceLinks(s, u"&quot;", counted, [&](QString &html, QStringView linkText, QStringView target) {
            QString open = u"<a href=\""_s;
            HtmlEscaping::appendEscapedHTML(open, MarkdownLinks::linkHref(unescapeHTML(target), projectFolder));
            open += "\">"_L1;
            tokens.add(html, std::move(open));
            html += linkText;
            html += "</a>"_L1;
        });
    s = replaceAllEmphasis(std::move(s), marks, counted, [](QString &html, QStringView inner, int width) {
        if (width == 2)
            HtmlEscaping::appendStrongEmphasisHTML(html, inner);
        else
            HtmlEscaping::appendEmphasisHTML(html, inner);
    });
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
