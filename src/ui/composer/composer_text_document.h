#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SkillTokenObject;
class QTextDocument;

// The composer's text area's document: the bound `text` (with one U+FFFC per skill token) and
// `skills` are written into it, each token drawn as a capsule, and every edit of the user is read
// back out of it as the text with the ids of the tokens still present (`edited`), for the view to
// hand to the composer, which owns the text, the keys and the send. The document is rebuilt only
// when the bound text differs from it or the skills changed, never on the round trip of the
// user's own edit, so typing, undo and input methods are left undisturbed. Also the text area's
// plain-text paste, its height and its caret's blink. A view helper of ComposerTextView: it holds
// what that one text area shows and calls no feature.
class ComposerTextDocument : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // [{id, displayName}] in token order.
    Q_PROPERTY(QVariantList skills READ skills WRITE setSkills NOTIFY skillsChanged)
    Q_PROPERTY(QColor tokenColor READ tokenColor WRITE setTokenColor NOTIFY tokenColorChanged)
    // The caret blink period in ms (0: the caret does not blink), the desktop's or 0 once the
    // window has had no key or click for a while.
    Q_PROPERTY(int cursorFlashTime READ cursorFlashTime NOTIFY cursorFlashTimeChanged)

public:
    explicit ComposerTextDocument(QObject *parent = nullptr);
    ~ComposerTextDocument() override;

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QVariantList skills() const { return m_skills; }
    void setSkills(const QVariantList &skills);
    QColor tokenColor() const { return m_tokenColor; }
    void setTokenColor(const QColor &color);
    int cursorFlashTime() const;

    // The text as the document holds it, paragraph breaks as "\n".
    QString documentText() const;
    // The ids of the tokens in the document, in text order.
    QStringList tokenIDs() const;

    // The text area's text changed, with its caret now: `edited` says what it holds.
    Q_INVOKABLE void documentEdited(int caret);
    // The caret moved: `caretMoved` says where, in the document's text.
    Q_INVOKABLE void caretMovedTo(int caret);
    // A key pressed in the text area (before the text area sees it), with its selection: whether
    // it was the paste key, whose paste is then done.
    Q_INVOKABLE bool pasteOnKey(int key, int modifiers, int selectionStart, int selectionEnd);
    // Inserts the clipboard's plain text over the selection, without tokens.
    Q_INVOKABLE void pastePlainText(int selectionStart, int selectionEnd);
    // The text area's height for its laid-out text height and its font's line height: it grows
    // with the text up to the laid-out height of 8 lines.
    Q_INVOKABLE double textViewHeight(double contentHeight, double lineHeight) const;

Q_SIGNALS:
    void documentChanged();
    void textChanged();
    void skillsChanged();
    void tokenColorChanged();
    void cursorFlashTimeChanged();
    // The text area puts its caret here (after the document was rebuilt from outside).
    void caretPlacementRequested(int position);
    // The user edited the text: the document's text (one U+FFFC per token), the ids of its
    // tokens in text order and the caret.
    void edited(const QString &text, const QStringList &tokenIDs, int caret);
    // The user moved the caret in the document's text.
    void caretMoved(const QString &text, int caret);

private:
    QTextDocument *textDocument() const;
    void render(bool keepCaret);
    // Keeps the text item's built-in caret blink from repainting it: the delegate draws the caret.
    static void stopOwnCaretRepaints(QObject *textItem);
    // Letters typed right behind a token take its format: give them back the plain one.
    void clearTokenFormatsOfText();

    QPointer<QQuickTextDocument> m_document;
    SkillTokenObject *m_tokens = nullptr;
    QString m_text;
    QVariantList m_skills;
    QColor m_tokenColor{ 0x0a, 0x84, 0xff };
    QString m_renderedSignature; // of the tokens last rendered or read back
    int m_caret = 0;
    bool m_rendering = false;
};
