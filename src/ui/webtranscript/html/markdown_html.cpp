#include "ui/webtranscript/html/markdown_html.h"

#include "markdown/markdown_block_walker.h"
#include "ui/webtranscript/html/code_highlighter.h"
#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/markdown_inline.h"
#include "ui/webtranscript/html/markdown_table.h"
#include "ui/webtranscript/html/visualisation_blocks.h"

using namespace Qt::StringLiterals;

namespace MarkdownHtml {

namespace {

// Writes the blocks the walker finds as HTML, one after the other with a line feed between them.
class HtmlBlocks
{
public:
    HtmlBlocks(qsizetype textSize, bool showImages, const QString &projectFolder)
        : m_showImages(showImages)
        , m_projectFolder(projectFolder)
        , m_blocks(textSize * 2 + 64)
    { }

    QString take() { return m_blocks.take(); }

    void heading(int level, QStringView text)
    {
        const QChar digit(u'0' + level);
        QString &html = m_blocks.next();
        html += "<h"_L1;
        html += digit;
        html += u'>';
        appendInlineHTML(html, text);
        html += "</h"_L1;
        html += digit;
        html += u'>';
    }

    void rule() { m_blocks.next() += "<hr>"_L1; }

    void quote(QStringView text)
    {
        QString &html = m_blocks.next();
        html += "<blockquote>"_L1;
        appendInlineHTML(html, text);
        html += "</blockquote>"_L1;
    }

    void listItem(MarkdownBlocks::ListKind kind, QStringView text)
    {
        m_listKind = kind == MarkdownBlocks::ListKind::Ordered ? "ol"_L1 : "ul"_L1;
        m_listItems += "<li>"_L1;
        appendInlineHTML(m_listItems, text);
        m_listItems += "</li>"_L1;
    }

    void listEnd()
    {
        if (!m_listItems.isEmpty()) {
            QString &html = m_blocks.next();
            html += u'<';
            html += m_listKind;
            html += u'>';
            html += m_listItems;
            html += "</"_L1;
            html += m_listKind;
            html += u'>';
        }
        m_listItems.truncate(0); // keeps the buffer for the next list
    }

    void codeBlock(QStringView fenceInfo, QStringView code, bool complete)
    {
        if (VisualisationBlocks::isVisualizationLanguage(fenceInfo)) {
            m_blocks.next() += VisualisationBlocks::visualizationFigureHTML(code, m_vizIndex, complete);
            if (complete)
                ++m_vizIndex;
            return;
        }
        const QString language = MarkdownBlocks::codeLanguageClass(fenceInfo);
        QString &html = m_blocks.next();
        html += "<pre><code"_L1;
        if (!language.isEmpty()) {
            html += " class=\"language-"_L1;
            HtmlEscaping::appendEscapedHTML(html, language);
            html += u'"';
        }
        html += u'>';
        html += CodeHighlighter::highlightedCodeHTML(code, language);
        html += "</code></pre>"_L1;
    }

    void paragraph(QStringView text)
    {
        QString &html = m_blocks.next();
        html += "<p>"_L1;
        const qsizetype start = html.size();
        appendInlineHTML(html, text);
        if (html.indexOf(u'\n', start) >= 0) {
            const QString inner = html.sliced(start);
            html.truncate(start);
            qsizetype copied = 0;
            for (qsizetype at = inner.indexOf(u'\n'); at >= 0; at = inner.indexOf(u'\n', copied)) {
                html += QStringView(inner).mid(copied, at - copied);
                html += "<br>"_L1;
                copied = at + 1;
            }
            html += QStringView(inner).sliced(copied);
        }
        html += "</p>"_L1;
    }

    void table(const MarkdownTableRows::CollectedTable &table)
    {
        MarkdownTable::writeTable(table, m_showImages, m_projectFolder, m_blocks);
    }

private:
    void appendInlineHTML(QString &out, QStringView text) const
    {
        MarkdownInline::appendHTML(out, text, m_showImages, m_projectFolder);
    }

    bool m_showImages;
    const QString &m_projectFolder;
    MarkdownBlocks::BlockOutput m_blocks;
    QLatin1StringView m_listKind; // "ul" or "ol" while a list is open
    QString m_listItems;
    int m_vizIndex = 0;
};

} // namespace

QString markdownToHTML(QStringView text, bool showImages, const QString &projectFolder)
{
    HtmlBlocks blocks(text.size(), showImages, projectFolder);
    MarkdownBlocks::walkBlocks(text, blocks);
    return blocks.take();
}

QString inlineMarkdownToHTML(QStringView text, bool showImages, const QString &projectFolder)
{
    return MarkdownInline::toHTML(text, showImages, projectFolder);
}

QString hideImagesIfDisabled(QStringView text, bool showImages)
{
    return MarkdownInline::hideImagesIfDisabled(text, showImages);
}

} // namespace MarkdownHtml
