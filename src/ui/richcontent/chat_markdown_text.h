#pragma once

#include "markdown/chat_markdown_parser_cache.h"
#include "platform/clock.h"
#include "ui/richcontent/chat_markdown_document_writer.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class InlineCodeChipObject;

// What a chat text view draws, written into the document of its text item: the markdown rich
// (parsed through the shared cache) or plain (as typed), by the rules of ChatMarkdownViewRules and
// the user's two settings. A long or complex text that is not parsed yet shows plain first and rich
// 90 ms later, after its parse; a view that leaves the screen before then never parses. Markdown
// images whose source is a local image file show as pictures from the attachment image cache (others
// as their "[Image: label]" text). GUI thread.
//
// While `forcesPlain` is set (a text still streaming in), the text shows plain, and a new text that
// extends the shown one only adds its new end to the document.
class ChatMarkdownText : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY lookChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY lookChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY lookChanged)
    Q_PROPERTY(bool allowsDeferredRendering READ allowsDeferredRendering WRITE setAllowsDeferredRendering NOTIFY
            allowsDeferredRenderingChanged)
    Q_PROPERTY(bool forcesPlain READ forcesPlain WRITE setForcesPlain NOTIFY forcesPlainChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool isRichTextReady READ isRichTextReady NOTIFY contentChanged)
    Q_PROPERTY(bool showsRich READ showsRich NOTIFY contentChanged)

public:
    explicit ChatMarkdownText(QObject *parent = nullptr);
    ~ChatMarkdownText() override;

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    const QString &markdown() const { return m_markdown; }
    void setMarkdown(const QString &markdown);
    QColor textColor() const { return m_look.textColor; }
    void setTextColor(const QColor &color);
    QColor linkColor() const { return m_look.linkColor; }
    void setLinkColor(const QColor &color);
    QFont font() const { return m_look.bodyFont; }
    void setFont(const QFont &font);
    bool allowsDeferredRendering() const { return m_allowsDeferredRendering; }
    void setAllowsDeferredRendering(bool allows);
    bool forcesPlain() const { return m_forcesPlain; }
    void setForcesPlain(bool forces);
    // On screen: a view that becomes active prepares its rich text; one that leaves cancels that.
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isRichTextReady() const { return m_isRichTextReady; }
    bool showsRich() const { return m_showsRich; }

    // The text as the user copies it, between two positions of the document.
    Q_INVOKABLE QString copiedText(int from, int to) const;
    Q_INVOKABLE void copy(int from, int to) const;
    // Opens a link of the text outside the application: web and mail addresses and local files;
    // any other scheme is refused.
    Q_INVOKABLE void openLink(const QString &href) const;

    // The number of times the document was written in full, and appended to, for tests.
    int fullWrites() const { return m_fullWrites; }
    int appends() const { return m_appends; }

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void documentChanged();
    void markdownChanged();
    void lookChanged();
    void allowsDeferredRenderingChanged();
    void forcesPlainChanged();
    void activeChanged();
    void contentChanged();

private:
    bool markdownEnabled() const;
    bool showImagesEnabled() const;
    bool shouldDefer() const;
    void refreshReadiness();
    void restartPreparation();
    void render();
    void loadPictures(const ChatMarkdownDocument &markdown);
    std::optional<ChatTextPicture> picture(const QString &source);

    QPointer<QQuickTextDocument> m_document;
    InlineCodeChipObject *m_chips = nullptr;
    QString m_markdown;
    QString m_effective; // the markdown as drawn (images replaced when they are off)
    ChatTextLook m_look;
    bool m_allowsDeferredRendering = false;
    bool m_forcesPlain = false;
    bool m_active = true;
    bool m_complete = false;
    bool m_isRichTextReady = false;
    bool m_showsRich = false;
    bool m_emittedRich = false; // the values contentChanged last told
    bool m_emittedReady = false;
    TimerHandle m_preparation;
    QString m_preparedID; // the identity the running preparation was started for

    // What the document shows now: rich or plain, of which text, in which look.
    enum class Written { Nothing, Plain, Rich };
    Written m_written = Written::Nothing;
    QString m_writtenText;
    ChatTextLook m_writtenLook;
    int m_fullWrites = 0;
    int m_appends = 0;

    // Pictures of local image files, decoded through the attachment image cache.
    QHash<QString, QImage> m_pictures; // by local path
    QHash<QString, bool> m_pictureLoads; // local paths asked for; false once a load failed
};
