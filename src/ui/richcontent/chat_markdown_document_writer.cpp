#include "ui/richcontent/chat_markdown_document_writer.h"

#include "ui/richcontent/chat_markdown_styles.h"
#include "ui/richcontent/inline_code_chip.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ChatMarkdownDocumentWriter {

namespace {

constexpr int pictureLabelProperty = QTextFormat::UserProperty + 10;
constexpr qreal plainLineSpacing = 4;
constexpr qreal codeBlockPadding = 10;
constexpr qreal quoteIndent = 14;

qreal fontPixels(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QTextBlockFormat spacedBlock(const BlockSpacing &spacing, qreal em)
{
    QTextBlockFormat format;
    format.setLineHeight(spacing.lineSpacingEm * em, QTextBlockFormat::LineDistanceHeight);
    format.setTopMargin(spacing.aboveEm * em);
    format.setBottomMargin(spacing.belowEm * em);
    return format;
}

// Writes one document: each block after the first starts a new text block, except right after a
// frame or a table, whose insertion leaves the cursor in a fresh block already.
class RichWriter
{
public:
    RichWriter(QTextDocument &document, const ChatTextLook &look, const PictureLookup &pictures)
        : m_document(document)
        , m_cursor(&document)
        , m_look(look)
        , m_pictures(pictures)
        , m_em(fontPixels(look.bodyFont))
        , m_monoFont(InlineCodeChipObject::chipFont(look.bodyFont))
    {
        m_base.setForeground(look.textColor);
        m_base.setFont(look.bodyFont);
    }

    void write(const ChatMarkdownDocument &markdown)
    {
        QList<QTextList *> lists; // the open list of each depth; an outer one goes on past a nested one
        QTextList *none = nullptr;
        for (const MarkdownBlock &block : markdown.blocks) {
            const bool item
                = block.kind == MarkdownBlockKind::BulletItem || block.kind == MarkdownBlockKind::NumberedItem;
            if (!item) {
                lists.clear();
                writeBlock(block, none);
                continue;
            }
            lists.resize(block.listDepth + 1);
            if (block.level == 1)
                lists[block.listDepth] = nullptr;
            writeBlock(block, lists[block.listDepth]);
        }
        trimOuterMargins();
    }

private:
    void writeBlock(const MarkdownBlock &block, QTextList *&list)
    {
        switch (block.kind) {
        case MarkdownBlockKind::Paragraph:
            startBlock(spacedBlock(ChatMarkdownParagraphStyle::spacing(), m_em));
            return writeInline(block.content, m_base);
        case MarkdownBlockKind::Heading: {
            const ChatMarkdownHeadingStyle::Look heading = ChatMarkdownHeadingStyle::forLevel(block.level);
            QTextCharFormat format = m_base;
            QFont font = m_look.bodyFont;
            font.setPixelSize(qRound(m_em * heading.fontScale));
            font.setWeight(QFont::DemiBold);
            format.setFont(font);
            QTextBlockFormat blockFormat = spacedBlock(heading.spacing, m_em * heading.fontScale);
            blockFormat.setHeadingLevel(std::clamp(block.level, 1, 6));
            startBlock(blockFormat);
            return writeInline(block.content, format);
        }
        case MarkdownBlockKind::Quote: {
            QTextBlockFormat format = spacedBlock(ChatMarkdownParagraphStyle::spacing(), m_em);
            format.setLeftMargin(quoteIndent);
            QTextCharFormat text = m_base;
            text.setForeground(withAlpha(m_look.textColor, 0.72));
            startBlock(format);
            return writeInline(block.content, text);
        }
        case MarkdownBlockKind::BulletItem:
        case MarkdownBlockKind::NumberedItem: {
            QTextBlockFormat format = spacedBlock(ChatMarkdownParagraphStyle::spacing(), m_em);
            format.setBottomMargin(m_em * 0.3);
            // Qt's lists count from 1: a numbered list that starts elsewhere writes its numbers.
            if (block.kind == MarkdownBlockKind::NumberedItem && block.listNumber != block.level) {
                format.setIndent(1 + block.listDepth);
                startBlock(format);
                m_cursor.insertText(QString::number(block.listNumber) + u". "_s, m_base);
                return writeInline(block.content, m_base);
            }
            startBlock(format);
            if (list) {
                list->add(m_cursor.block());
            } else {
                QTextListFormat listFormat;
                listFormat.setStyle(block.kind == MarkdownBlockKind::NumberedItem ? QTextListFormat::ListDecimal
                        : block.listDepth > 0                                     ? QTextListFormat::ListCircle
                                                                                  : QTextListFormat::ListDisc);
                listFormat.setIndent(1 + block.listDepth);
                list = m_cursor.createList(listFormat);
            }
            return writeInline(block.content, m_base);
        }
        case MarkdownBlockKind::CodeBlock:
            return writeCode(block);
        case MarkdownBlockKind::Table:
            return writeTable(block.table);
        case MarkdownBlockKind::Rule: {
            QTextBlockFormat format;
            format.setProperty(
                QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
            format.setTopMargin(m_em * 0.5);
            format.setBottomMargin(m_em * 0.9);
            startBlock(format);
            return;
        }
        }
    }

    void startBlock(const QTextBlockFormat &format)
    {
        if (m_started && !m_inFreshBlock)
            m_cursor.insertBlock(format, m_base);
        else
            m_cursor.setBlockFormat(format);
        m_cursor.setBlockCharFormat(m_base);
        m_started = true;
        m_inFreshBlock = false;
    }

    // After a frame or a table: the cursor goes to the block that follows it.
    void leaveFrame(QTextFrame *frame)
    {
        m_cursor = frame->parentFrame()->lastCursorPosition();
        m_inFreshBlock = true;
        m_started = true;
    }

    void writeInline(const MarkdownInlineText &text, const QTextCharFormat &base)
    {
        for (const MarkdownInlineRun &run : text.runs) {
            const QString piece = text.text.mid(run.start, run.length);
            if (run.has(MarkdownInlineRun::Image)) {
                writePicture(piece, run.target, base);
                continue;
            }
            if (run.has(MarkdownInlineRun::Code) && run.codeLook == InlineCodeLook::Chip) {
                const QColor color = run.has(MarkdownInlineRun::Link) ? m_look.linkColor : m_look.textColor;
                QTextCharFormat chip = InlineCodeChipObject::format(piece, chipFont(base), color);
                if (run.has(MarkdownInlineRun::Link)) {
                    chip.setAnchor(true);
                    chip.setAnchorHref(run.target);
                }
                m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), chip);
                continue;
            }
            QTextCharFormat format = base;
            if (run.has(MarkdownInlineRun::Strong))
                format.setFontWeight(QFont::Bold);
            if (run.has(MarkdownInlineRun::Emphasis))
                format.setFontItalic(true);
            if (run.has(MarkdownInlineRun::Code)) {
                format.setFontFamilies(m_monoFont.families());
                format.setFontFixedPitch(true);
            }
            if (run.has(MarkdownInlineRun::Link)) {
                format.setForeground(m_look.linkColor);
                format.setAnchor(true);
                format.setAnchorHref(run.target);
            }
            m_cursor.insertText(piece, format);
        }
    }

    QFont chipFont(const QTextCharFormat &base) const
    {
        QFont font = m_monoFont;
        font.setPixelSize(qRound(fontPixels(base.font())));
        return font;
    }

    void writePicture(const QString &label, const QString &source, const QTextCharFormat &base)
    {
        if (const std::optional<ChatTextPicture> picture = m_pictures ? m_pictures(source) : std::nullopt) {
            QTextImageFormat image;
            image.setName(picture->resourceName.toString());
            const qreal scale = std::min<qreal>(1, m_look.maxImageWidth / std::max(1, picture->size.width()));
            image.setWidth(picture->size.width() * scale);
            image.setHeight(picture->size.height() * scale);
            image.setProperty(pictureLabelProperty, label);
            m_cursor.insertImage(image);
            return;
        }
        QTextCharFormat format = base;
        format.setForeground(withAlpha(m_look.textColor, 0.6));
        m_cursor.insertText("[Image: "_L1 + label + u']', format);
    }

    void writeCode(const MarkdownBlock &block)
    {
        const ChatCodeHighlighterTheme &theme = chatCodeHighlighterTheme();
        const bool dark = m_look.darkAppearance;
        QTextFrameFormat frameFormat;
        frameFormat.setBackground(theme.background.forAppearance(dark));
        frameFormat.setPadding(codeBlockPadding);
        frameFormat.setBorder(0);
        frameFormat.setTopMargin(m_em * 0.2);
        frameFormat.setBottomMargin(m_em * 0.9);
        QTextFrame *frame = m_cursor.insertFrame(frameFormat);
        QTextCharFormat plain;
        QFont font = m_monoFont;
        font.setPixelSize(qRound(m_em * 0.92));
        plain.setFont(font);
        plain.setForeground(theme.foreground.forAppearance(dark));
        QTextBlockFormat lines;
        lines.setLineHeight(m_em * 0.2, QTextBlockFormat::LineDistanceHeight);
        lines.setNonBreakableLines(false);
        m_cursor.setBlockFormat(lines);
        m_cursor.setBlockCharFormat(plain);
        qsizetype written = 0;
        const QStringView code = block.code;
        for (const CodeTokens::CodeToken &token : block.codeTokens) {
            m_cursor.insertText(code.mid(written, token.start - written).toString(), plain);
            QTextCharFormat colored = plain;
            colored.setForeground(
                theme.tokenColors.value(codeTokenThemeName(token.kind), theme.foreground).forAppearance(dark));
            m_cursor.insertText(code.mid(token.start, token.length).toString(), colored);
            written = token.start + token.length;
        }
        m_cursor.insertText(code.sliced(written).toString(), plain);
        leaveFrame(frame);
    }

    void writeTable(const MarkdownTable &table)
    {
        qsizetype columns = 0;
        for (const QList<MarkdownInlineText> &row : table.rows)
            columns = std::max(columns, row.size());
        if (table.rows.isEmpty() || columns == 0)
            return;
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderBrush(withAlpha(m_look.textColor, 0.18));
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellPadding(6);
        format.setCellSpacing(0);
        format.setBottomMargin(m_em * 0.9);
        if (table.hasHeader)
            format.setHeaderRowCount(1);
        QTextTable *textTable = m_cursor.insertTable(int(table.rows.size()), int(columns), format);
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            QTextCharFormat text = m_base;
            if (table.hasHeader && r == 0)
                text.setFontWeight(QFont::DemiBold);
            for (qsizetype c = 0; c < table.rows[r].size(); ++c) {
                m_cursor = textTable->cellAt(int(r), int(c)).firstCursorPosition();
                QTextBlockFormat cellBlock;
                if (c < table.alignments.size() && table.alignments[c])
                    cellBlock.setAlignment(*table.alignments[c] == MarkdownTableRows::TableAlignment::Right
                            ? Qt::AlignRight
                            : *table.alignments[c] == MarkdownTableRows::TableAlignment::Center ? Qt::AlignHCenter
                                                                                                : Qt::AlignLeft);
                m_cursor.setBlockFormat(cellBlock);
                writeInline(table.rows[r][c], text);
            }
        }
        leaveFrame(textTable);
    }

    // The first block has nothing above it and the last nothing below: the view's own padding
    // frames the text. A frame (code, a table) always has a block before and after it in the
    // document; such a block left empty at either end takes no height.
    void trimOuterMargins()
    {
        QTextCursor first(&m_document);
        trimBlock(first, true);
        QTextCursor last(&m_document);
        last.movePosition(QTextCursor::End);
        trimBlock(last, false);
    }

    static void trimBlock(QTextCursor &cursor, bool top)
    {
        QTextBlockFormat format = cursor.blockFormat();
        if (top)
            format.setTopMargin(0);
        else
            format.setBottomMargin(0);
        if (cursor.block().length() <= 1 && cursor.currentFrame() == cursor.document()->rootFrame()) {
            format.setLineHeight(0, QTextBlockFormat::FixedHeight);
            format.setTopMargin(0);
            format.setBottomMargin(0);
        }
        cursor.setBlockFormat(format);
    }

    QTextDocument &m_document;
    QTextCursor m_cursor;
    const ChatTextLook &m_look;
    const PictureLookup &m_pictures;
    const qreal m_em;
    const QFont m_monoFont;
    QTextCharFormat m_base;
    bool m_started = false; // a block has been written
    bool m_inFreshBlock = false; // the cursor stands in an empty block left by a frame
};

QTextBlockFormat plainBlock()
{
    QTextBlockFormat format;
    format.setLineHeight(plainLineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

QTextCharFormat plainCharacters(const ChatTextLook &look)
{
    QTextCharFormat format;
    format.setFont(look.bodyFont);
    format.setForeground(look.textColor);
    return format;
}

void resetDocument(QTextDocument &document, const ChatTextLook &look)
{
    document.clear();
    document.setDefaultFont(look.bodyFont);
    document.setDocumentMargin(0);
}

} // namespace

void writeRich(QTextDocument &document, const ChatMarkdownDocument &markdown, const ChatTextLook &look,
    const PictureLookup &pictures)
{
    resetDocument(document, look);
    RichWriter(document, look, pictures).write(markdown);
}

void writePlain(QTextDocument &document, QStringView text, const ChatTextLook &look)
{
    resetDocument(document, look);
    QTextCursor cursor(&document);
    cursor.setBlockFormat(plainBlock());
    cursor.setBlockCharFormat(plainCharacters(look));
    cursor.insertText(text.toString(), plainCharacters(look));
}

void appendPlain(QTextDocument &document, QStringView text, const ChatTextLook &look)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text.toString(), plainCharacters(look));
}

QString copiedText(const QTextDocument &document, int from, int to)
{
    QString out;
    if (to < from)
        std::swap(from, to);
    bool first = true;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        if (!first)
            out += u'\n';
        first = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == InlineCodeChipObject::objectType) {
                out += format.property(InlineCodeChipObject::codeProperty).toString().repeated(end - start);
            } else if (format.isImageFormat()) {
                out += ("[Image: "_L1 + format.property(pictureLabelProperty).toString() + u']').repeated(end - start);
            } else {
                out += fragment.text().mid(start - fragment.position(), end - start);
            }
        }
    }
    out.replace(QChar::LineSeparator, u'\n');
    out.replace(QChar::ParagraphSeparator, u'\n');
    return out;
}

QStringList imageSources(const ChatMarkdownDocument &markdown)
{
    QStringList sources;
    const auto collect = [&](const MarkdownInlineText &text) {
        for (const MarkdownInlineRun &run : text.runs) {
            if (run.has(MarkdownInlineRun::Image) && !sources.contains(run.target))
                sources.append(run.target);
        }
    };
    for (const MarkdownBlock &block : markdown.blocks) {
        collect(block.content);
        for (const QList<MarkdownInlineText> &row : block.table.rows) {
            for (const MarkdownInlineText &cell : row)
                collect(cell);
        }
    }
    return sources;
}

} // namespace ChatMarkdownDocumentWriter
