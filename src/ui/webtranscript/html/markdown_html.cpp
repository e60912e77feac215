#include "ui/webtranscript/html/markdown_html.h"

#include "ui/webtranscript/html/html_escaping.h"

using namespace Qt::StringLiterals;

// Provisional: escaped paragraphs only, until the markdown conversion lands in this file.
namespace MarkdownHtml {

QString inlineMarkdownToHTML(QStringView text, bool, const QString &)
{
    return HtmlEscaping::escapeHTML(text);
}

QString markdownToHTML(QStringView text, bool showImages, const QString &projectFolder)
{
    if (text.trimmed().isEmpty())
        return {};
    QString html = inlineMarkdownToHTML(text, showImages, projectFolder);
    html.replace(u'\n', "<br>"_L1);
    return "<p>"_L1 + html + "</p>"_L1;
}

} // namespace MarkdownHtml
