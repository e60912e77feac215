#include "ui/webtranscript/html/markdown_html.h"

#include "ui/webtranscript/html/code_highlighter.h"
#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/markdown_blocks.h"
#include "ui/webtranscript/html/markdown_inline.h"
#include "ui/webtranscript/html/markdown_table.h"
#include "ui/webtranscript/html/visualisation_blocks.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace MarkdownHtml {

namespace {

// The state of one conversion. Only one of paragraph, list and table is pending at a time: each
// step that starts one flushes the others first.
class BlockConverter
{
public:
    BlockConverter(QStringView text, bool showImages, const QString &projectFolder)
        : m_text(text)
        , m_showImages(showImages)
        , m_projectFolder(projectFolder)
        , m_blocks(text.size() * 2 + 64)
    { }

    QString convert()
    {
        qsizetype start = 0;
        while (start <= m_text.size()) {
            qsizetype end = m_text.indexOf(u'\n', start);
            if (end < 0)
                end = m_text.size();
            line(start, end);
            start = end + 1;
        }
        flushAll();
        if (m_inFence)
            closeFence(false);
        return m_blocks.take();
    }

private:
    void line(qsizetype start, qsizetype end)
    {
        const QStringView raw = m_text.mid(start, end - start);
        const QStringView trimmed = raw.trimmed();
        if (m_inFence) {
            if (trimmed.startsWith(u"```"))
                closeFence(true);
            else
                appendCodeLine(start, end);
            return;
        }
        if (trimmed.startsWith(u"```")) {
            flushAll();
            m_fenceInfo = trimmed.sliced(3).trimmed();
            m_inFence = true;
            return;
        }
        if (trimmed.isEmpty()) {
            flushAll();
            return;
        }
        if (const std::optional<MarkdownBlocks::Heading> heading = MarkdownBlocks::heading(raw)) {
            flushAll();
            const QChar level(u'0' + heading->level);
            QString &html = m_blocks.next();
            html += "<h"_L1;
            html += level;
            html += u'>';
            appendInlineHTML(html, heading->text);
            html += "</h"_L1;
            html += level;
            html += u'>';
            return;
        }
        if (MarkdownBlocks::isRule(raw)) {
            flushAll();
            m_blocks.next() += "<hr>"_L1;
            return;
        }
        if (const std::optional<QStringView> quote = MarkdownBlocks::quoteText(raw)) {
            flushAll();
            QString &html = m_blocks.next();
            html += "<blockquote>"_L1;
            appendInlineHTML(html, *quote);
            html += "</blockquote>"_L1;
            return;
        }
        if (const std::optional<QStringView> item = MarkdownBlocks::unorderedItemText(raw))
            return listItem("ul"_L1, *item);
        if (const std::optional<QStringView> item = MarkdownBlocks::orderedItemText(raw))
            return listItem("ol"_L1, *item);
        switch (m_table.step(trimmed, following(end), m_showImages, m_projectFolder, m_blocks)) {
        case MarkdownTable::PendingTable::Step::Consumed:
            return;
        case MarkdownTable::PendingTable::Step::StartsTable:
            flushParagraph();
            flushList();
            m_table.startTable(trimmed);
            return;
        case MarkdownTable::PendingTable::Step::NotConsumed:
            break;
        }
        m_table.flush(m_showImages, m_projectFolder, m_blocks);
        flushList();
        if (m_paragraphStart < 0)
            m_paragraphStart = start;
        m_paragraphEnd = end;
    }

    std::optional<QStringView> following(qsizetype end) const
    {
        return end < m_text.size() ? std::optional(m_text.sliced(end + 1)) : std::nullopt;
    }

    void listItem(QLatin1StringView kind, QStringView text)
    {
        flushParagraph();
        m_table.flush(m_showImages, m_projectFolder, m_blocks);
        if (m_listKind != kind) {
            flushList();
            m_listKind = kind;
        }
        m_listItems += "<li>"_L1;
        appendInlineHTML(m_listItems, text);
        m_listItems += "</li>"_L1;
    }

    void appendCodeLine(qsizetype start, qsizetype end)
    {
        if (m_codeStart < 0)
            m_codeStart = start;
        m_codeEnd = end;
    }

    void closeFence(bool complete)
    {
        // The fence's lines are consecutive lines of the text, so their join is a slice of it.
        const QStringView code = m_codeStart < 0 ? QStringView() : m_text.mid(m_codeStart, m_codeEnd - m_codeStart);
        if (VisualisationBlocks::isVisualizationLanguage(m_fenceInfo)) {
            m_blocks.next() += VisualisationBlocks::visualizationFigureHTML(code, m_vizIndex, complete);
            if (complete)
                ++m_vizIndex;
        } else {
            const QString language = MarkdownBlocks::codeLanguageClass(m_fenceInfo);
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
        m_codeStart = -1;
        m_fenceInfo = {};
        m_inFence = false;
    }

    void appendInlineHTML(QString &out, QStringView text) const
    {
        MarkdownInline::appendHTML(out, text, m_showImages, m_projectFolder);
    }

    void flushParagraph()
    {
        if (m_paragraphStart < 0)
            return;
        // The paragraph's lines are consecutive lines of the text, so their join is a slice of it.
        const QString inner = MarkdownInline::toHTML(
            m_text.mid(m_paragraphStart, m_paragraphEnd - m_paragraphStart), m_showImages, m_projectFolder);
        QString &html = m_blocks.next();
        html += "<p>"_L1;
        qsizetype copied = 0;
        for (qsizetype at = inner.indexOf(u'\n'); at >= 0; at = inner.indexOf(u'\n', copied)) {
            html += QStringView(inner).mid(copied, at - copied);
            html += "<br>"_L1;
            copied = at + 1;
        }
        html += QStringView(inner).sliced(copied);
        html += "</p>"_L1;
        m_paragraphStart = -1;
    }

    void flushList()
    {
        if (!m_listKind.isEmpty() && !m_listItems.isEmpty())
            m_blocks.next() += u'<' + m_listKind + u'>' + m_listItems + "</"_L1 + m_listKind + u'>';
        m_listKind = {};
        m_listItems.clear();
    }

    void flushAll()
    {
        flushParagraph();
        flushList();
        m_table.flush(m_showImages, m_projectFolder, m_blocks);
    }

    QStringView m_text;
    bool m_showImages;
    const QString &m_projectFolder;
    MarkdownBlocks::BlockOutput m_blocks;
    qsizetype m_paragraphStart = -1; // the pending paragraph's first and last line, in the text
    qsizetype m_paragraphEnd = -1;
    QLatin1StringView m_listKind; // "ul", "ol", or empty when no list is open
    QString m_listItems;
    bool m_inFence = false;
    QStringView m_fenceInfo;
    qsizetype m_codeStart = -1; // the open fence's first and last code line, in the text
    qsizetype m_codeEnd = -1;
    int m_vizIndex = 0;
    MarkdownTable::PendingTable m_table;
};

} // namespace

QString markdownToHTML(QStringView text, bool showImages, const QString &projectFolder)
{
    return BlockConverter(text, showImages, projectFolder).convert();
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
