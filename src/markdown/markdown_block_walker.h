#pragma once

#include "markdown/markdown_blocks.h"
#include "markdown/markdown_inline_scan.h"
#include "markdown/markdown_table_rows.h"

#include <QStringView>

#include <optional>

// The block level of message markdown, shared by every converter of it: reads the text line by
// line and hands each finished block to a sink, which writes it in its own form (HTML, styled
// blocks). A sink has these members:
//
//   void heading(int level, QStringView text);
//   void rule();
//   void quote(QStringView text);                       // one quoted line
//   void listItem(MarkdownBlocks::ListKind kind, QStringView text);
//   void listEnd();                                      // the items since the last listEnd form a list
//   void codeBlock(QStringView fenceInfo, QStringView code, bool complete);  // complete: fence closed
//   void paragraph(QStringView text);                   // its lines joined by line feeds
//   void table(const MarkdownTableRows::CollectedTable &table);
//
// Only one of paragraph, list and table is pending at a time: each step that starts one finishes
// the others first. Time linear in the text.
namespace MarkdownBlocks {

enum class ListKind { Unordered, Ordered };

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
        if (const std::optional<QStringView> item = unorderedItemText(raw))
            return listItem(ListKind::Unordered, *item);
        if (const std::optional<QStringView> item = orderedItemText(raw))
            return listItem(ListKind::Ordered, *item);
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

    void listItem(ListKind kind, QStringView text)
    {
        flushParagraph();
        m_table.flush(tableEmitter());
        if (m_listKind != kind) {
            flushList();
            m_listKind = kind;
        }
        m_sink.listItem(kind, text);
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
        if (m_listKind)
            m_sink.listEnd();
        m_listKind.reset();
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
    std::optional<ListKind> m_listKind; // the open list's kind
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
