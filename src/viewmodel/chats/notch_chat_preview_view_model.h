#pragma once

#include "model/chat_message.h"
#include "model/chat_messages_value.h"
#include "platform/clock.h"
#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/notch_floating_chat.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class ChatListingFeed;
struct ListedChat;

// The messages a hover preview shows of a chat, read when the preview refreshes: the live ones when
// the thread is shown and loaded, else the cached ones; for a new chat its context's messages merged
// with its pending run's (the last 48). The window's chats answer it. GUI thread.
class ChatPreviewMessages
{
public:
    virtual ~ChatPreviewMessages();
    virtual QList<ChatMessage> displayMessages(const ChatDeckConversation &chat) const = 0;
};

// The height of the backdrop behind a preview's transcript, as the page measured it. Changes
// within a point are not announced. GUI thread.
class ChatPreviewBackdropModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasMeasuredHeight READ hasMeasuredHeight NOTIFY measuredHeightChanged)
    Q_PROPERTY(double measuredHeight READ measuredHeightOrZero NOTIFY measuredHeightChanged)

public:
    using QObject::QObject;

    const std::optional<double> &measuredHeight() const { return m_measuredHeight; }
    bool hasMeasuredHeight() const { return m_measuredHeight.has_value(); }
    double measuredHeightOrZero() const { return m_measuredHeight.value_or(0); }
    // Stores the height (at least 0) unless it is within a point of the stored one.
    void update(double height);

Q_SIGNALS:
    void measuredHeightChanged();

private:
    std::optional<double> m_measuredHeight;
};

namespace NotchChatPreview {

// What the transcript renderer is told of the chat: its conversation id, the identity under which
// rendered documents are shared, and whether it works (the shimmer, the live refresh).
struct Identity {
    QString conversationID; // "notch-preview:thread:<id>" or "notch-preview:composing:<UUID>"
    QString renderCacheIdentity; // the thread's render id ("thread:<id>" without one) or "draft:<UUID>"
    bool isLive = false;
    bool operator==(const Identity &) const = default;
};
// `chat` is the conversation's listed chat; none when it is no longer listed (nothing works then).
Identity identity(const ChatDeckConversation &conversation, const ListedChat *chat);

// "Preview of <title> in <folder>".
QString accessibleLabel(const QString &title, const QString &folderTitle);

} // namespace NotchChatPreview

// A live, read-only preview of one chat for a floating circle's hover: what its transcript page is
// handed (the chat's messages, the identities it renders under, whether it works, from the window's
// listing), read again every 100 ms while the chat works and whenever its host refreshes it; and
// the backdrop height the page
// measured. The page itself (ChatTranscriptPreview in the transcript views) makes its content of
// these: the "Thinking" row while the chat works and nothing shows it, the runs' liveness. GUI
// thread; the refresh runs on the given clock.
class NotchChatPreviewViewModel : public QObject
{
    Q_OBJECT
    // The chat's messages as read (the page adds the "Thinking" row itself).
    Q_PROPERTY(ChatMessagesValue messages READ messages NOTIFY contentChanged)
    Q_PROPERTY(QString conversationID READ conversationID NOTIFY contentChanged)
    Q_PROPERTY(QString renderCacheIdentity READ renderCacheIdentity NOTIFY contentChanged)
    Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY contentChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString folderTitle READ folderTitle CONSTANT)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel CONSTANT)
    Q_PROPERTY(QString toolTip READ toolTip CONSTANT)
    Q_PROPERTY(bool isCurrent READ isCurrent CONSTANT)
    Q_PROPERTY(double contentTopPadding READ contentTopPadding CONSTANT)
    Q_PROPERTY(double contentBottomPadding READ contentBottomPadding CONSTANT)
    Q_PROPERTY(ChatPreviewBackdropModel *backdrop READ backdrop CONSTANT)

public:
    static constexpr std::chrono::milliseconds liveRefreshInterval{ 100 };

    // `title` as shown (the display title); the circles' previews are never the current chat.
    NotchChatPreviewViewModel(const ChatListingFeed &listing, const ChatPreviewMessages &source, Clock &clock,
        NotchFloatingChat chat, QString title, double contentBottomPadding, QObject *parent = nullptr);
    ~NotchChatPreviewViewModel() override;

    bool hasMessages() const { return !m_messages.messages.isEmpty(); }
    ChatMessagesValue messages() const { return m_messages; }
    QString conversationID() const { return m_identity.conversationID; }
    QString renderCacheIdentity() const { return m_identity.renderCacheIdentity; }
    bool isLive() const { return m_identity.isLive; }
    QString title() const { return m_title; }
    QString folderTitle() const { return m_chat.folderTitle; }
    QString accessibleLabel() const;
    QString toolTip() const;
    bool isCurrent() const { return false; }
    double contentTopPadding() const { return 76; }
    double contentBottomPadding() const { return m_contentBottomPadding; }
    ChatPreviewBackdropModel *backdrop() { return &m_backdrop; }
    const NotchFloatingChat &chat() const { return m_chat; }
    int refreshCount() const { return m_refreshCount; }
    bool isRefreshingLive() const { return m_liveRefresh.isActive(); }

    // Reads the chat's messages again (its host re-renders it).
    void refresh();
    // The page measured its backdrop: stored by the one-point rule, and reported on as it came.
    Q_INVOKABLE void reportBackdropHeight(double height);

Q_SIGNALS:
    void contentChanged();
    void contentExtentChanged(double extent);

private:
    void followLiveness();

    const ChatListingFeed &m_listing;
    const ChatPreviewMessages &m_source;
    Clock &m_clock;
    NotchFloatingChat m_chat;
    QString m_title;
    double m_contentBottomPadding = 0;
    ChatPreviewBackdropModel m_backdrop;
    NotchChatPreview::Identity m_identity;
    ChatMessagesValue m_messages;
    TimerHandle m_liveRefresh;
    int m_refreshCount = 0;
};
