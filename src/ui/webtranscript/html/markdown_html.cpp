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
        MarkdownInlineScan::appendUnits(html, u"<h");
        MarkdownInlineScan::appendUnits(html, digit);
        MarkdownInlineScan::appendUnits(html, u'>');
        appendInlineHTML(html, text);
        MarkdownInlineScan::appendUnits(html, u"</h");
        MarkdownInlineScan::appendUnits(html, digit);
        MarkdownInlineScan::appendUnits(html, u'>');
    }

    void rule() { m_blocks.next() += u"<hr>"; }

    void quote(QStringView text)
    {
        QString &html = m_blocks.next();
        MarkdownInlineScan::appendUnits(html, u"<blockquote>");
        appendInlineHTML(html, text);
        MarkdownInlineScan::appendUnits(html, u"</blockquote>");
    }

    // A nested list goes into the item before it, so an ordered list around sub-bullets keeps
    // counting; a list that starts at another number than 1 says so.
    void listItem(MarkdownBlocks::ListKind kind, int depth, int number, QStringView text)
    {
        const QStringView tag = kind == MarkdownBlocks::ListKind::Ordered ? u"ol" : u"ul";
        if (m_listItems.isEmpty())
            m_listItems.reserve(1024); // a no-op once the buffer has grown; it then grows by doubling
        while (m_openLists.size() > depth + 1)
            closeList();
        if (m_openLists.size() == depth + 1 && m_openLists.back() != tag)
            closeList();
        if (m_openLists.size() == depth + 1) {
            MarkdownInlineScan::appendUnits(m_listItems, u"</li><li>");
        } else {
            MarkdownInlineScan::appendUnits(m_listItems, u'<');
            MarkdownInlineScan::appendUnits(m_listItems, tag);
            if (kind == MarkdownBlocks::ListKind::Ordered && number != 1) {
                MarkdownInlineScan::appendUnits(m_listItems, u" start=\"");
                MarkdownInlineScan::appendUnits(m_listItems, QString::number(number));
                MarkdownInlineScan::appendUnits(m_listItems, u'"');
            }
            MarkdownInlineScan::appendUnits(m_listItems, u"><li>");
            m_openLists.append(tag);
        }
        appendInlineHTML(m_listItems, text);
    }

    void listEnd()
    {
        while (!m_openLists.isEmpty())
            closeList();
        if (!m_listItems.isEmpty())
            m_blocks.next() += m_listItems;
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
        MarkdownInlineScan::appendUnits(html, u"<pre><code");
        if (!language.isEmpty()) {
            MarkdownInlineScan::appendUnits(html, u" class=\"language-");
            HtmlEscaping::appendEscapedHTML(html, language);
            MarkdownInlineScan::appendUnits(html, u'"');
        }
        MarkdownInlineScan::appendUnits(html, u'>');
        CodeHighlighter::appendHighlightedCodeHTML(html, code, language, m_codeTokens);
        MarkdownInlineScan::appendUnits(html, u"</code></pre>");
    }

    void paragraph(QStringView text)
    {
        QString &html = m_blocks.next();
        MarkdownInlineScan::appendUnits(html, u"<p>");
        MarkdownInline::appendHTMLWithLineBreaks(html, text, m_showImages, m_projectFolder, m_scratch);
        MarkdownInlineScan::appendUnits(html, u"</p>");
    }

    void table(const MarkdownTableRows::CollectedTable &table)
    {
        MarkdownTable::writeTable(table, m_showImages, m_projectFolder, m_scratch, m_blocks);
    }

private:
    void closeList()
    {
        MarkdownInlineScan::appendUnits(m_listItems, u"</li></");
        MarkdownInlineScan::appendUnits(m_listItems, m_openLists.takeLast());
        MarkdownInlineScan::appendUnits(m_listItems, u'>');
    }

    void appendInlineHTML(QString &out, QStringView text)
    {
        MarkdownInline::appendHTML(out, text, m_showImages, m_projectFolder, m_scratch);
    }

    bool m_showImages;
    const QString &m_projectFolder;
    MarkdownBlocks::BlockOutput m_blocks;
    MarkdownInline::Scratch m_scratch; // reused by every block of the conversion
    QList<CodeTokens::CodeToken> m_codeTokens; // reused by every code block
    QList<QStringView> m_openLists; // "ul" or "ol", outermost first, each with its last item open
    QString m_listItems; // the open list's HTML so far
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
