#pragma once

#include "viewmodel/composer/composer_view_model.h"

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

// Keeps the composer's text area and the window's composer input in step. The text area holds
// no text of its own: the bound `text` (with one U+FFFC per skill token) and `skills` are
// written into its document, each token drawn as a capsule; every edit of the user goes back
// through the composer's operations, with the ids of the tokens still present and the skill
// query at the caret. The document is rebuilt only when the bound text differs from it or the
// skills changed, never on the round trip of the user's own edit, so typing, undo and input
// methods are left undisturbed. Also the text area's keys (Enter sends, Shift+Enter breaks the
// line, the arrows, Escape and Return drive the skill list) and its plain-text paste.
class ComposerTextViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(ComposerViewModel *composer READ composer WRITE setComposer NOTIFY composerChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // [{id, displayName}] in token order.
    Q_PROPERTY(QVariantList skills READ skills WRITE setSkills NOTIFY skillsChanged)
    Q_PROPERTY(QColor tokenColor READ tokenColor WRITE setTokenColor NOTIFY tokenColorChanged)
    // The caret blink period in ms (0: the caret does not blink), the desktop's or 0 once the
    // window has had no key or click for a while.
    Q_PROPERTY(int cursorFlashTime READ cursorFlashTime NOTIFY cursorFlashTimeChanged)

public:
    explicit ComposerTextViewModel(QObject *parent = nullptr);
    ~ComposerTextViewModel() override;

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    ComposerViewModel *composer() const { return m_composer; }
    void setComposer(ComposerViewModel *composer);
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

    // The text area's text changed, with its caret now.
    Q_INVOKABLE void documentEdited(int caret);
    // The caret moved.
    Q_INVOKABLE void caretMoved(int caret);
    // A key pressed in the text area (before the text area sees it), with its selection: whether
    // the key was taken.
    Q_INVOKABLE bool handleKey(int key, int modifiers, int selectionStart, int selectionEnd);
    // Inserts the clipboard's plain text over the selection, without tokens.
    Q_INVOKABLE void pastePlainText(int selectionStart, int selectionEnd);
    // The text area's height for its laid-out text height and its font's line height: it grows
    // with the text up to the laid-out height of 8 lines.
    Q_INVOKABLE double textViewHeight(double contentHeight, double lineHeight) const;

Q_SIGNALS:
    void documentChanged();
    void composerChanged();
    void textChanged();
    void skillsChanged();
    void tokenColorChanged();
    void cursorFlashTimeChanged();
    // The text area puts its caret here (after the document was rebuilt from outside).
    void caretPlacementRequested(int position);
    // Enter was pressed with no suggestion to take: the view hands it to the runs' face, which
    // sends, steers or stops.
    void submitted();

private:
    QTextDocument *textDocument() const;
    void render(bool keepCaret);
    // Letters typed right behind a token take its format: give them back the plain one.
    void clearTokenFormatsOfText();
    void reportSkillQuery(int caret);

    QPointer<QQuickTextDocument> m_document;
    QPointer<ComposerViewModel> m_composer;
    SkillTokenObject *m_tokens = nullptr;
    QString m_text;
    QVariantList m_skills;
    QColor m_tokenColor{ 0x0a, 0x84, 0xff };
    QString m_renderedSignature; // of the tokens last rendered or read back
    int m_caret = 0;
    bool m_rendering = false;
};
