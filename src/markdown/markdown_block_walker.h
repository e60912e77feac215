#pragma once

#include "markdown/markdown_blocks.h"
#include "markdown/markdown_inline_scan.h"
#include "markdown/markdown_table_rows.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <optional>

// The block level of message markdown, shared by every converter of it: reads the text line by
// line and hands each finished block to a sink, which writes it in its own form (HTML, styled
// blocks). A sink has these members:
//
//   void heading(int level, QStringView text);
//   void rule();
//   void quote(QStringView text);                       // one quoted line
//   void listItem(MarkdownBlocks::ListKind kind, int depth, int number, QStringView text);
//   void listEnd();                                      // the items since the last listEnd form a list
//
// A list item's depth is 0 in the outermost list and one more in a list nested in an item; an
// item's depth is at most one more than the item before it. An item at the depth of the item
// before it but of another kind starts a new list there (at depth 0 the walker ends the list with
// listEnd first). `number` is what an ordered item writes (0 for a bullet): a list that starts at 3
// after a code block or a paragraph keeps its numbers.
//   void codeBlock(QStringView fenceInfo, QStringView code, bool complete);  // complete: fence closed
//   void paragraph(QStringView text);                   // its lines joined by line feeds
//   void table(const MarkdownTableRows::CollectedTable &table);
//
// Only one of paragraph, list and table is pending at a time: each step that starts one finishes
// the others first. Time linear in the text.
namespace MarkdownBlocks {

template <typename Sink> class BlockWalker
{
public:
    BlockWalker(QStringView text, Sink &sink)
        : m_text(text)
        , m_sink(sink)
    { }

    void run()
    {
        qsizetype start = 0;
        while (start <= m_text.size()) {
            const qsizetype end = MarkdownInlineScan::findUnit(m_text, start, u'\n');
            line(start, end);
            start = end + 1;
        }
        flushAll();
        if (m_inFence)
            closeFence(false);
    }

private:
    void line(qsizetype start, qsizetype end)
    {
        const QStringView raw = m_text.mid(start, end - start);
        const QStringView trimmed = raw.trimmed();
        if (m_inFence) {
            if (isFence(trimmed))
                closeFence(true);
            else
                appendCodeLine(start, end);
            return;
        }
        if (isFence(trimmed)) {
            flushAll();
            m_fenceInfo = trimmed.sliced(3).trimmed();
            m_inFence = true;
            return;
        }
        if (trimmed.isEmpty())
            return flushAll();
        if (const std::optional<Heading> found = heading(raw)) {
            flushAll();
            return m_sink.heading(found->level, found->text);
        }
        if (isRule(raw)) {
            flushAll();
            return m_sink.rule();
        }
        if (const std::optional<QStringView> quote = quoteText(raw)) {
            flushAll();
            return m_sink.quote(*quote);
        }
        if (const std::optional<ListItem> item = MarkdownBlocks::listItem(raw)) {
            // Deeper than three characters only inside an open list, as a nested item.
            if (item->leading <= 3 || (!m_levels.isEmpty() && item->indent > m_levels.front().indent))
                return listItem(*item);
        }
        const std::optional<QStringView> following
            = end < m_text.size() ? std::optional(m_text.sliced(end + 1)) : std::nullopt;
        switch (m_table.step(trimmed, following, tableEmitter())) {
        case MarkdownTableRows::TableCollector::Step::Consumed:
            return;
        case MarkdownTableRows::TableCollector::Step::StartsTable:
            flushParagraph();
            flushList();
            m_table.startTable(trimmed);
            return;
        case MarkdownTableRows::TableCollector::Step::NotConsumed:
            break;
        }
        m_table.flush(tableEmitter());
        flushList();
        if (m_paragraphStart < 0)
            m_paragraphStart = start;
        m_paragraphEnd = end;
    }

    // Whether a trimmed line opens or closes fenced code: it starts with three backticks. Asked of
    // every line, so compared inline.
    static bool isFence(QStringView trimmed)
    {
        return trimmed.size() >= 3 && trimmed[0] == u'`' && trimmed[1] == u'`' && trimmed[2] == u'`';
    }

    void listItem(const ListItem &item)
    {
        flushParagraph();
        m_table.flush(tableEmitter());
        // Out of the lists the item stands left of, then into a new one when it stands under the
        // text of the item before it (two columns in are enough: "1. a" then "  - b" nests too).
        while (m_levels.size() > 1 && item.indent < m_levels.back().indent)
            m_levels.removeLast();
        if (!m_levels.isEmpty() && item.indent >= m_levels.back().nestedIndent && m_levels.size() < deepestList) {
            m_levels.append({ item.indent, std::min(item.contentIndent, item.indent + 2), item.kind });
        } else if (m_levels.size() == 1 && m_levels.back().kind != item.kind) {
            flushList();
            m_levels.append({ item.indent, std::min(item.contentIndent, item.indent + 2), item.kind });
        } else if (!m_levels.isEmpty()) {
            m_levels.back().kind = item.kind;
        } else {
            m_levels.append({ item.indent, std::min(item.contentIndent, item.indent + 2), item.kind });
        }
        m_openList = true;
        m_sink.listItem(item.kind, int(m_levels.size() - 1), item.number, item.text);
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
        m_sink.codeBlock(m_fenceInfo, code, complete);
        m_codeStart = -1;
        m_fenceInfo = {};
        m_inFence = false;
    }

    MarkdownTableRows::TableCollector::Emit tableEmitter()
    {
        return [this](const MarkdownTableRows::CollectedTable &table) { m_sink.table(table); };
    }

    void flushParagraph()
    {
        if (m_paragraphStart < 0)
            return;
        // The paragraph's lines are consecutive lines of the text, so their join is a slice of it.
        m_sink.paragraph(m_text.mid(m_paragraphStart, m_paragraphEnd - m_paragraphStart));
        m_paragraphStart = -1;
    }

    void flushList()
    {
        if (m_openList)
            m_sink.listEnd();
        m_openList = false;
        m_levels.clear();
    }

    void flushAll()
    {
        flushParagraph();
        flushList();
        m_table.flush(tableEmitter());
    }

    QStringView m_text;
    Sink &m_sink;
    qsizetype m_paragraphStart = -1; // the pending paragraph's first and last line, in the text
    qsizetype m_paragraphEnd = -1;
    struct ListLevel {
        qsizetype indent; // of the first item's marker
        qsizetype nestedIndent; // the least indent of a nested item
        ListKind kind;
    };
    static constexpr qsizetype deepestList = 16;
    QList<ListLevel> m_levels; // the open lists, outermost first
    bool m_openList = false;
    bool m_inFence = false;
    QStringView m_fenceInfo;
    qsizetype m_codeStart = -1; // the open fence's first and last code line, in the text
    qsizetype m_codeEnd = -1;
    MarkdownTableRows::TableCollector m_table;
};

// Walks the text's blocks into the sink.
template <typename Sink> void walkBlocks(QStringView text, Sink &sink)
{
    BlockWalker<Sink>(text, sink).run();
}

} // namespace MarkdownBlocks
