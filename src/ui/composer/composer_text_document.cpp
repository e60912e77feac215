#include "ui/composer/composer_text_document.h"

#include "model/composer_text.h"
#include "ui/composer/composer_metrics.h"
#include "ui/composer/skill_token_object.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtQml/qqmlextensionplugin.h>

// The composer shows the model selector of the model picker module.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ModelPickerPlugin)
// The plus panel draws the usage rings.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_UsagePlugin)

using namespace Qt::StringLiterals;

namespace {

QStringList skillIDs(const QVariantList &skills)
{
    QStringList ids;
    for (const QVariant &skill : skills)
        ids.append(skill.toMap().value(u"id"_s).toString());
    return ids;
}

} // namespace

ComposerTextDocument::ComposerTextDocument(QObject *parent)
    : QObject(parent)
    , m_tokens(new SkillTokenObject(this))
{
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
        &ComposerTextDocument::cursorFlashTimeChanged);
}

ComposerTextDocument::~ComposerTextDocument()
{
    if (QTextDocument *document = textDocument())
        document->documentLayout()->unregisterHandler(SkillTokenObject::objectType, m_tokens);
}

QTextDocument *ComposerTextDocument::textDocument() const
{
    return m_document ? m_document->textDocument() : nullptr;
}

void ComposerTextDocument::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    if (QTextDocument *previous = textDocument())
        previous->documentLayout()->unregisterHandler(SkillTokenObject::objectType, m_tokens);
    m_document = document;
    if (document)
        stopOwnCaretRepaints(document->parent());
    if (QTextDocument *current = textDocument()) {
        current->documentLayout()->registerHandler(SkillTokenObject::objectType, m_tokens);
        render(false);
    }
    Q_EMIT documentChanged();
}

void ComposerTextDocument::stopOwnCaretRepaints(QObject *textItem)
{
    // The composer draws its caret with a delegate of its own, which blinks by itself; the text item
    // still runs its built-in caret's blink, and each tick repaints the item for a caret it does not
    // draw: a frame of the whole window twice a second, out of step with the delegate's. The tick
    // is the item's control's caret request, which nothing else of a delegate-drawn caret needs
    // (moves reach the delegate through the cursor rectangle). Both are private to Qt Quick, so
    // they are named by their signatures; on a Qt without them nothing is disconnected.
    if (!textItem)
        return;
    for (QObject *child : textItem->children()) {
        if (child->inherits("QQuickTextControl"))
            QObject::disconnect(child, SIGNAL(updateCursorRequest()), textItem, SLOT(updateCursor()));
    }
}

void ComposerTextDocument::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    if (textDocument() && documentText() != m_text)
        render(true);
}

void ComposerTextDocument::setSkills(const QVariantList &skills)
{
    if (m_skills == skills)
        return;
    m_skills = skills;
    Q_EMIT skillsChanged();
    if (textDocument() && ComposerText::skillSignature(skillIDs(m_skills)) != m_renderedSignature)
        render(true);
}

void ComposerTextDocument::setTokenColor(const QColor &color)
{
    if (m_tokenColor == color)
        return;
    m_tokenColor = color;
    Q_EMIT tokenColorChanged();
    if (textDocument())
        render(true);
}

int ComposerTextDocument::cursorFlashTime() const
{
    return QGuiApplication::styleHints()->cursorFlashTime();
}

QString ComposerTextDocument::documentText() const
{
    QTextDocument *document = textDocument();
    if (!document)
        return {};
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

QStringList ComposerTextDocument::tokenIDs() const
{
    QStringList ids;
    QTextDocument *document = textDocument();
    if (!document)
        return ids;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            const QVariant id = format.property(SkillTokenObject::SkillIDProperty);
            if (format.objectType() != SkillTokenObject::objectType || id.typeId() != QMetaType::QString)
                continue;
            const qsizetype tokens = fragment.fragment().text().count(ComposerText::skillToken);
            for (qsizetype i = 0; i < tokens; ++i)
                ids.append(id.toString());
        }
    }
    return ids;
}

void ComposerTextDocument::render(bool keepCaret)
{
    QTextDocument *document = textDocument();
    if (!document)
        return;
    const QString previous = documentText();
    m_rendering = true;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    const QTextCharFormat plain;
    qsizetype start = 0;
    int token = 0;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (m_text.at(i) != ComposerText::skillToken || token >= m_skills.size())
            continue;
        cursor.insertText(m_text.sliced(start, i - start), plain);
        const QVariantMap skill = m_skills.at(token).toMap();
        cursor.insertText(ComposerText::skillToken,
            SkillTokenObject::tokenFormat(
                skill.value(u"id"_s).toString(), skill.value(u"displayName"_s).toString(), token, m_tokenColor));
        ++token;
        start = i + 1;
    }
    cursor.insertText(m_text.sliced(start), plain);
    cursor.endEditBlock();
    m_renderedSignature = ComposerText::skillSignature(skillIDs(m_skills));
    m_rendering = false;
    if (keepCaret) {
        m_caret
            = int(std::min<qsizetype>(ComposerText::adjustedCaretLocation(previous, m_text, m_caret), m_text.size()));
        Q_EMIT caretPlacementRequested(m_caret);
    }
}

void ComposerTextDocument::clearTokenFormatsOfText()
{
    QTextDocument *document = textDocument();
    QList<std::pair<int, int>> spans; // position and length of text carrying a token's format
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (piece.charFormat().objectType() != SkillTokenObject::objectType)
                continue;
            const QString text = piece.text();
            for (int i = 0; i < text.size(); ++i) {
                if (text.at(i) != ComposerText::skillToken)
                    spans.append({ piece.position() + i, 1 });
            }
        }
    }
    if (spans.isEmpty())
        return;
    m_rendering = true;
    QTextCursor cursor(document);
    for (const auto &[position, length] : std::as_const(spans)) {
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(QTextCharFormat());
    }
    m_rendering = false;
}

void ComposerTextDocument::documentEdited(int caret)
{
    if (m_rendering || !textDocument())
        return;
    m_caret = caret;
    clearTokenFormatsOfText();
    m_text = documentText();
    const QStringList ids = tokenIDs();
    m_renderedSignature = ComposerText::skillSignature(ids);
    Q_EMIT edited(m_text, ids, caret);
}

void ComposerTextDocument::caretMovedTo(int caret)
{
    if (m_rendering)
        return;
    m_caret = caret;
    Q_EMIT caretMoved(documentText(), caret);
}

bool ComposerTextDocument::pasteOnKey(int key, int modifiers, int selectionStart, int selectionEnd)
{
    if (!QKeyEvent(QEvent::KeyPress, key, Qt::KeyboardModifiers::fromInt(modifiers)).matches(QKeySequence::Paste))
        return false;
    pastePlainText(selectionStart, selectionEnd);
    return true;
}

void ComposerTextDocument::pastePlainText(int selectionStart, int selectionEnd)
{
    QTextDocument *document = textDocument();
    if (!document)
        return;
    const QString pasted = QGuiApplication::clipboard()->text().remove(ComposerText::skillToken);
    QTextCursor cursor(document);
    cursor.setPosition(std::clamp(selectionStart, 0, document->characterCount() - 1));
    cursor.setPosition(std::clamp(selectionEnd, 0, document->characterCount() - 1), QTextCursor::KeepAnchor);
    cursor.insertText(pasted, QTextCharFormat());
}

double ComposerTextDocument::textViewHeight(double contentHeight, double lineHeight) const
{
    // The bottom of the last line that still shows without scrolling, as laid out (a line holding
    // a token is taller than a plain one); before any layout, the font's line height.
    double linesHeight = ComposerMetrics::maximumLines * lineHeight;
    if (QTextDocument *document = textDocument()) {
        int lines = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            if (!layout)
                continue;
            const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
            for (int i = 0; i < layout->lineCount() && lines < ComposerMetrics::maximumLines; ++i, ++lines) {
                const QTextLine line = layout->lineAt(i);
                linesHeight = blockRect.top() + line.y() + line.height() - document->documentMargin();
            }
            if (lines == ComposerMetrics::maximumLines)
                break;
        }
        if (lines < ComposerMetrics::maximumLines)
            linesHeight = ComposerMetrics::maximumLines * lineHeight;
    }
    return ComposerMetrics::textViewHeight(contentHeight, linesHeight);
}
