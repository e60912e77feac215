#include "markdown/chat_markdown_parser.h"

#include "markdown/markdown_block_walker.h"
#include "model/visible_characters.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace ChatMarkdownParser {

namespace {

using namespace MarkdownInlineScan;

// What a token of the inline passes stands for.
struct Piece {
    enum Kind { Code, Image, LinkOpen, LinkClose, StrongOpen, StrongClose, EmphasisOpen, EmphasisClose };
    Kind kind = Code;
    QStringView code = {}; // a code span's text, in the text the parse was given
    QString text = {}; // an image's label
    QString target = {}; // a link's target or an image's source
};

// Parses the inline level of one block's text at a time. A document's blocks go through one
// parse, so the passes' buffers and the token list grow once and then serve every block.
class InlineParse
{
public:
    MarkdownInlineText run(QStringView text, Work &work)
    {
        m_pieces.clear(); // keeps the list's capacity
        m_links.clear();
        m_strong = 0;
        m_emphasis = 0;
        // The marks are gone from the text of the runs, so it is no longer than the block's.
        m_out.text.reserve(text.size());
        quint8 marks = marksOf(text);
        if (hasNoMarks(marks)) {
            appendText(text);
            return finish();
        }
        Passes passes(text, m_buffers);
        if (marks & Backtick)
            passes.run([&](QStringView in, QString &out) {
                return replaceCodeSpansInto(in, out, work,
                    [&](QString &html, QStringView code) { add(html, { .kind = Piece::Code, .code = code }); });
            });
        if ((marks & Bang) && (marks & Bracket))
            passes.run([&](QStringView in, QString &out) {
                return replaceImagesInto(in, out, work, [&](QString &html, QStringView alt, QStringView target) {
                    const QString source = plain(target).trimmed();
                    QString label = plain(alt);
                    if (label.isEmpty())
                        label = imageSourceName(source);
                    if (label.isEmpty())
                        label = u"image"_s;
                    add(html, { .kind = Piece::Image, .text = label, .target = source });
                });
            });
        // Marks inside code and images are gone; the passes after skip what the rest of the text lacks.
        if (!m_pieces.isEmpty())
            marks = marksOf(passes.current());
        if (marks & Bracket)
            passes.run([&](QStringView in, QString &out) {
                return replaceLinksInto(
                    in, out, u"\"", work, [&](QString &html, QStringView linkText, QStringView target) {
                        add(html, { .kind = Piece::LinkOpen, .target = plain(target) });
                        appendUnits(html, linkText);
                        add(html, { .kind = Piece::LinkClose });
                    });
            });
        forEachEmphasisPass(
            marks, work, [&](auto pass) { passes.run(pass); },
            [&](QString &html, QStringView inner, int width) {
                add(html, { .kind = width == 2 ? Piece::StrongOpen : Piece::EmphasisOpen });
                appendUnits(html, inner);
                add(html, { .kind = width == 2 ? Piece::StrongClose : Piece::EmphasisClose });
            });
        // A run ends at most at each token and at the text after it.
        m_out.runs.reserve(2 * m_pieces.size() + 1);
        decode(passes.current());
        return finish();
    }

private:
    void add(QString &out, Piece piece)
    {
        appendToken(out, m_pieces.size());
        m_pieces.append(std::move(piece));
    }

    // The text a piece stands for where a later pass reads it.
    QStringView pieceText(const Piece &piece) const { return piece.kind == Piece::Code ? piece.code : piece.text; }

    // Text read by a pass that may hold tokens of earlier passes (a code span in an image's alt
    // text or in a link's target): each token becomes its text.
    QString plain(QStringView text) const
    {
        QString out;
        qsizetype copied = 0;
        for (auto token = nextToken(text, 0, m_pieces.size()); token;
             token = nextToken(text, copied, m_pieces.size())) {
            out += text.mid(copied, token->start - copied);
            out += pieceText(m_pieces.at(token->index));
            copied = token->end;
        }
        out += text.sliced(copied);
        return out;
    }

    void decode(QStringView s)
    {
        qsizetype copied = 0;
        for (auto token = nextToken(s, 0, m_pieces.size()); token; token = nextToken(s, copied, m_pieces.size())) {
            appendText(s.mid(copied, token->start - copied));
            const Piece &piece = m_pieces.at(token->index);
            switch (piece.kind) {
            case Piece::Code:
                appendText(piece.code, MarkdownInlineRun::Code);
                break;
            case Piece::Image:
                appendText(piece.text, MarkdownInlineRun::Image, piece.target);
                break;
            case Piece::LinkOpen:
                m_links.append(piece.target);
                break;
            case Piece::LinkClose:
                if (!m_links.isEmpty())
                    m_links.removeLast();
                break;
            case Piece::StrongOpen:
            case Piece::StrongClose:
                m_strong += piece.kind == Piece::StrongOpen ? 1 : -1;
                break;
            case Piece::EmphasisOpen:
            case Piece::EmphasisClose:
                m_emphasis += piece.kind == Piece::EmphasisOpen ? 1 : -1;
                break;
            }
            copied = token->end;
        }
        appendText(s.sliced(copied));
    }

    // Appends text in the styles in force, plus `extra`; an image keeps its own source as target.
    void appendText(QStringView text, quint8 extra = 0, const QString &imageSource = {})
    {
        if (text.isEmpty())
            return;
        quint8 styles = extra;
        if (m_strong > 0)
            styles |= MarkdownInlineRun::Strong;
        if (m_emphasis > 0)
            styles |= MarkdownInlineRun::Emphasis;
        const bool inLink = !m_links.isEmpty() && !(extra & MarkdownInlineRun::Image);
        if (inLink)
            styles |= MarkdownInlineRun::Link;
        const QString &target = inLink ? m_links.last() : imageSource;
        const qsizetype start = m_out.text.size();
        appendUnits(m_out.text, text);
        // An image is a run of its own even beside another image: each stands for one picture.
        if (!m_out.runs.isEmpty() && !(styles & MarkdownInlineRun::Image)) {
            MarkdownInlineRun &last = m_out.runs.last();
            if (last.styles == styles && last.target == target) {
                last.length += text.size();
                return;
            }
        }
        m_out.runs.append({ start, text.size(), styles, target, InlineCodeLook::Unmarked });
    }

    MarkdownInlineText finish()
    {
        // A line feed inside a block breaks the line without ending the block.
        const qsizetype size = m_out.text.size();
        for (qsizetype at = findUnit(m_out.text, 0, u'\n'); at < size; at = findUnit(m_out.text, at + 1, u'\n'))
            m_out.text[at] = QChar::LineSeparator;
        return std::exchange(m_out, {});
    }

    QList<Piece> m_pieces;
    QString m_buffers[2]; // the text between passes
    QList<QString> m_links;
    int m_strong = 0;
    int m_emphasis = 0;
    MarkdownInlineText m_out;
};

// Collects the blocks the walker finds.
class DocumentBlocks
{
public:
    ChatMarkdownDocument take() { return std::move(m_document); }

    void heading(int level, QStringView text) { inlineBlock(MarkdownBlockKind::Heading, text, level); }
    void rule() { m_document.blocks.append({ .kind = MarkdownBlockKind::Rule }); }
    void quote(QStringView text) { inlineBlock(MarkdownBlockKind::Quote, text); }
    void paragraph(QStringView text) { inlineBlock(MarkdownBlockKind::Paragraph, text); }

    void listItem(MarkdownBlocks::ListKind kind, int depth, int number, QStringView text)
    {
        const MarkdownBlockKind blockKind = kind == MarkdownBlocks::ListKind::Ordered ? MarkdownBlockKind::NumberedItem
                                                                                      : MarkdownBlockKind::BulletItem;
        m_lists.resize(depth + 1);
        ListState &list = m_lists[depth];
        if (list.kind != blockKind || list.count == 0)
            list = { blockKind, 0, number };
        ++list.count;
        m_document.blocks.append({ .kind = blockKind,
            .level = list.count,
            .listDepth = depth,
            .listNumber = blockKind == MarkdownBlockKind::NumberedItem ? list.first + list.count - 1 : 0,
            .content = m_inline.run(text, m_work) });
    }
    void listEnd() { m_lists.clear(); }

    void codeBlock(QStringView fenceInfo, QStringView code, bool)
    {
        MarkdownBlock block{ .kind = MarkdownBlockKind::CodeBlock };
        block.code = code.toString();
        block.language = MarkdownBlocks::codeLanguageClass(fenceInfo);
        block.codeTokens = CodeTokens::codeTokens(block.code, block.language);
        m_document.blocks.append(std::move(block));
    }

    void table(const MarkdownTableRows::CollectedTable &collected)
    {
        MarkdownBlock block{ .kind = MarkdownBlockKind::Table };
        block.table.hasHeader = collected.hasSeparator;
        block.table.alignments = collected.alignments;
        for (const QList<QStringView> &row : collected.rows) {
            QList<MarkdownInlineText> cells;
            cells.reserve(row.size());
            for (const QStringView cell : row)
                cells.append(m_inline.run(cell, m_work));
            block.table.rows.append(std::move(cells));
        }
        m_document.blocks.append(std::move(block));
    }

private:
    void inlineBlock(MarkdownBlockKind kind, QStringView text, int level = 0)
    {
        m_document.blocks.append({ .kind = kind, .level = level, .content = m_inline.run(text, m_work) });
    }

    struct ListState {
        MarkdownBlockKind kind = MarkdownBlockKind::Paragraph;
        int count = 0; // items so far
        int first = 0; // the number its first item wrote
    };
    ChatMarkdownDocument m_document;
    InlineParse m_inline; // one for every block's text
    Work m_work;
    QList<ListState> m_lists; // the open lists by depth
};

bool isChipCode(QStringView code)
{
    if (findEitherUnit(code, 0, u'/', u'\\') < code.size())
        return false;
    // A character takes at least one code unit, so a short span needs no counting.
    return code.size() <= longestChipCharacters || VisibleCharacters::count(code) <= longestChipCharacters;
}

void markRuns(MarkdownInlineText &text)
{
    for (MarkdownInlineRun &run : text.runs) {
        if (run.has(MarkdownInlineRun::Code))
            run.codeLook = isChipCode(QStringView(text.text).mid(run.start, run.length)) ? InlineCodeLook::Chip
                                                                                         : InlineCodeLook::Monospace;
    }
}

} // namespace

ChatMarkdownDocument parse(QStringView text)
{
    DocumentBlocks blocks;
    MarkdownBlocks::walkBlocks(text, blocks);
    return blocks.take();
}

MarkdownInlineText parseInline(QStringView text, Work *work)
{
    Work ownWork;
    return InlineParse().run(text, work ? *work : ownWork);
}

void markInlineCodeChips(ChatMarkdownDocument &document)
{
    for (MarkdownBlock &block : document.blocks) {
        markRuns(block.content);
        for (QList<MarkdownInlineText> &row : block.table.rows) {
            for (MarkdownInlineText &cell : row)
                markRuns(cell);
        }
    }
}

QString replaceMarkdownImages(const QString &text)
{
    if (!text.contains(u"!["))
        return text;
    // "!\[([^\]]*)\]\(([^)]+)\)": each search remembers its last answer, so any text is scanned in
    // time linear in its length.
    Work work;
    const Finder find(text, work);
    RememberedSearch closeBracket([&](qsizetype from) { return find(u']', from); });
    RememberedSearch closeParen([&](qsizetype from) { return find(u')', from); });
    QString replaced;
    Rewriter out(text, replaced);
    const qsizetype n = text.size();
    for (qsizetype i = text.indexOf(u"!["); i >= 0 && i < n; i = text.indexOf(u"![", i + 1)) {
        const qsizetype close = closeBracket(i + 2);
        if (close + 2 >= n || text[close + 1] != u'(')
            continue;
        const qsizetype end = closeParen(close + 2);
        if (end >= n || end == close + 2)
            continue;
        const QString alt = text.mid(i + 2, close - i - 2).trimmed();
        const QStringList words = text.mid(close + 2, end - close - 2).trimmed().split(u' ', Qt::SkipEmptyParts);
        QString label = words.isEmpty() ? QString() : imageSourceName(words.first());
        if (label.isEmpty())
            label = alt.isEmpty() ? u"image"_s : alt;
        out.replace(i, end + 1) += "[Image: "_L1 + label + u']';
        i = end;
    }
    return out.finish() ? replaced : text;
}

QString plainText(QStringView text)
{
    const ChatMarkdownDocument document = parse(text);
    QStringList lines;
    const auto inlineText = [](const MarkdownInlineText &content) {
        QString plain = content.text;
        plain.replace(QChar(0x2028), u'\n');
        return plain;
    };
    for (const MarkdownBlock &block : document.blocks) {
        switch (block.kind) {
        case MarkdownBlockKind::Paragraph:
        case MarkdownBlockKind::Heading:
        case MarkdownBlockKind::Quote:
        case MarkdownBlockKind::BulletItem:
        case MarkdownBlockKind::NumberedItem:
            lines.append(inlineText(block.content));
            break;
        case MarkdownBlockKind::CodeBlock:
            lines.append(block.code);
            break;
        case MarkdownBlockKind::Table:
            for (const QList<MarkdownInlineText> &row : block.table.rows) {
                QStringList cells;
                for (const MarkdownInlineText &cell : row)
                    cells.append(inlineText(cell));
                lines.append(cells.join(u"  "_s));
            }
            break;
        case MarkdownBlockKind::Rule:
            break;
        }
    }
    return lines.join(u'\n');
}

} // namespace ChatMarkdownParser
