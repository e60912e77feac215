#pragma once

#include "ui/timeline/bubble_render_signature.h"
#include "ui/timeline/message_bubble_traits.h"
#include "viewmodel/timeline/timeline_values.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What one message bubble shows, for its QML: the layout and content by display kind, the bubble's
// look (glass, an effort's blue or purple, Gauntlet's night) and the model badge. The bubble changes
// (`changed`) only when its render signature does, so a long list re-evaluates only the bubbles
// whose message changed in a way they show; a run's record is handed on whenever it changes
// (`runChanged`), since the run view keeps its own cheaper test. GUI thread only.
class MessageBubblePresentation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatMessageValue message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool showImages READ showImages WRITE setShowImages NOTIFY changed)
    Q_PROPERTY(bool markdownEnabled READ markdownEnabled WRITE setMarkdownEnabled NOTIFY changed)
    Q_PROPERTY(DisplayKind kind READ kind NOTIFY changed)
    Q_PROPERTY(Layout layout READ layout NOTIFY changed)
    Q_PROPERTY(bool isUser READ isUser NOTIFY changed)
    Q_PROPERTY(bool showsBubbleChrome READ showsBubbleChrome NOTIFY changed)
    Q_PROPERTY(bool constrainsBubbleWidth READ constrainsBubbleWidth NOTIFY changed)
    Q_PROPERTY(BubbleStyle bubbleStyle READ bubbleStyle NOTIFY changed)
    Q_PROPERTY(bool isTinted READ isTinted NOTIFY changed)
    Q_PROPERTY(QString markdownText READ markdownText NOTIFY changed)
    Q_PROPERTY(QString userText READ userText NOTIFY changed)
    Q_PROPERTY(QStringList imagePaths READ imagePaths NOTIFY changed)
    Q_PROPERTY(QStringList chipPaths READ chipPaths NOTIFY changed)
    Q_PROPERTY(QStringList chipNames READ chipNames NOTIFY changed)
    Q_PROPERTY(bool showsImageStrip READ showsImageStrip NOTIFY changed)
    Q_PROPERTY(bool showsBubbleUnderImages READ showsBubbleUnderImages NOTIFY changed)
    Q_PROPERTY(QStringList skillNames READ skillNames NOTIFY changed)
    Q_PROPERTY(bool isLongUserText READ isLongUserText NOTIFY changed)
    Q_PROPERTY(bool showsModelBadge READ showsModelBadge NOTIFY changed)
    Q_PROPERTY(QString modelBadgeLabel READ modelBadgeLabel NOTIFY changed)
    Q_PROPERTY(QString modelBadgeDetail READ modelBadgeDetail NOTIFY changed)
    Q_PROPERTY(AgentRunValue run READ run NOTIFY runChanged)
    Q_PROPERTY(TaskNotificationValue taskNotification READ taskNotification NOTIFY changed)
    Q_PROPERTY(PermissionRequestValue permissionRequest READ permissionRequest NOTIFY changed)

public:
    enum class DisplayKind { Plain, ToolCall, PermissionRequest, ToolResult, AgentRun, TaskNotification };
    Q_ENUM(DisplayKind)
    // Bare: tool calls, results and task cards (no chrome, no width limit, no badge); PendingPermission:
    // a permission card that waits for an answer, on glass; Chromed: everything else, on a bubble
    // when showsBubbleChrome holds.
    enum class Layout { Bare, PendingPermission, Chromed };
    Q_ENUM(Layout)
    // The bubble's fill: glass, an effort's blue or purple gradient, or Gauntlet's night gradient.
    enum class BubbleStyle { Glass, Blue, Purple, Gauntlet };
    Q_ENUM(BubbleStyle)

    explicit MessageBubblePresentation(QObject *parent = nullptr);

    ChatMessageValue message() const { return m_message; }
    void setMessage(const ChatMessageValue &message);
    bool showImages() const { return m_showImages; }
    void setShowImages(bool show);
    bool markdownEnabled() const { return m_markdownEnabled; }
    void setMarkdownEnabled(bool enabled);

    DisplayKind kind() const;
    Layout layout() const;
    bool isUser() const { return m_traits.isUser; }
    bool showsBubbleChrome() const { return m_traits.showsBubbleChrome; }
    bool constrainsBubbleWidth() const { return m_traits.constrainsBubbleWidth; }
    BubbleStyle bubbleStyle() const;
    bool isTinted() const { return m_traits.isTintedBubble; }
    // The markdown of an assistant text, a tool call's line or a tool result's summary.
    QString markdownText() const;
    QString userText() const;
    QStringList imagePaths() const { return m_traits.imageAttachmentPaths; }
    // The attachment chips: the non-image files under an image strip, every file otherwise.
    QStringList chipPaths() const;
    // The chips' file names, and the pictures' file URLs.
    QStringList chipNames() const;
    bool showsImageStrip() const;
    // Under an image strip, a bubble of skills, other files and text, when there are any.
    bool showsBubbleUnderImages() const;
    // Chips of the selected skills, unless the text is long (the collapsed view shows them then).
    QStringList skillNames() const;
    bool isLongUserText() const;
    bool showsModelBadge() const;
    QString modelBadgeLabel() const;
    // "Gauntlet" for a Gauntlet message, else the effort's name; empty for none.
    QString modelBadgeDetail() const;
    AgentRunValue run() const;
    TaskNotificationValue taskNotification() const;
    PermissionRequestValue permissionRequest() const;

    const BubbleRenderSignature &signature() const { return m_signature; }

Q_SIGNALS:
    void messageChanged();
    void changed();
    void runChanged();

private:
    void update();

    ChatMessageValue m_message;
    bool m_showImages = true;
    bool m_markdownEnabled = true;
    MessageBubbleTraits m_traits;
    BubbleRenderSignature m_signature;
    bool m_hasMessage = false;
    bool m_hasSignature = false;
};
