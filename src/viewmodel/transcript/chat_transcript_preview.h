#pragma once

#include "model/agent_run_change_action.h"
#include "model/chat_messages_value.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/transcript/web_transcript_input.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

// One conversation as the transcript page in a fixed viewport, for previews (the notch bar's hover
// preview of a chat): what its page shows (content()) and the room above and below the rows, worked
// out from the preview's inputs; a live chat that shows no work of its own gets a "Thinking" row.
// Every change of an input recomputes them and says so with inputsChanged. Made by the preview's
// item (ChatTranscriptPreviewItem), which hands them to its page's coordinator; the page keeps
// switched off what a preview must not do (popovers, run actions, scroll commands, older messages,
// seismic effects) and opens only a long message. GUI thread only.
class ChatTranscriptPreview : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ChatMessagesValue messages READ messages WRITE setMessages NOTIFY inputsChanged)
    Q_PROPERTY(QString conversationID MEMBER m_conversationID WRITE setConversationID NOTIFY inputsChanged)
    Q_PROPERTY(
        QString renderCacheIdentity MEMBER m_renderCacheIdentity WRITE setRenderCacheIdentity NOTIFY inputsChanged)
    Q_PROPERTY(bool isLive MEMBER m_isLive WRITE setLive NOTIFY inputsChanged)
    // Which of the chat's runs are live.
    Q_PROPERTY(TimelineHost *host READ host WRITE setHost NOTIFY inputsChanged)
    Q_PROPERTY(double contentTopPadding MEMBER m_contentTopPadding WRITE setContentTopPadding NOTIFY inputsChanged)
    // A number, or undefined: then the remembered composer height decides.
    Q_PROPERTY(
        QVariant contentBottomPadding READ contentBottomPadding WRITE setContentBottomPadding NOTIFY inputsChanged)
    Q_PROPERTY(bool showImagesEnabled MEMBER m_showImagesEnabled WRITE setShowImagesEnabled NOTIFY inputsChanged)
    // Nothing to show yet: the view says "Loading conversation…".
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY inputsChanged)

public:
    explicit ChatTranscriptPreview(QObject *parent = nullptr);

    ChatMessagesValue messages() const { return m_messages; }
    void setMessages(const ChatMessagesValue &messages);
    void setConversationID(const QString &id);
    void setRenderCacheIdentity(const QString &identity);
    void setLive(bool live);
    TimelineHost *host() const { return m_host; }
    void setHost(TimelineHost *host);
    void setContentTopPadding(double padding);
    QVariant contentBottomPadding() const;
    void setContentBottomPadding(const QVariant &padding);
    void setShowImagesEnabled(bool enabled);
    bool isEmpty() const;
    // What the page shows, and the room above its first row and below its last one.
    const WebTranscriptContent &content() const { return m_content; }
    double topPadding() const { return m_contentTopPadding; }
    double resolvedBottomPadding() const;

    using RunLiveness = std::function<bool(const AgentRunRecord &)>;
    // The messages to show: unchanged unless the chat is live and nothing in it shows the work (no
    // progress row, no live run); then a "Thinking" row with the id
    // "notch-preview-thinking-<conversation id>" follows them.
    static QList<ChatMessage> previewMessages(
        const QList<ChatMessage> &messages, const QString &conversationID, bool isLive, const RunLiveness &isRunLive);
    // Each shown run's liveness under both its run id and its record id; a later run wins a shared key.
    static QHash<QString, bool> runLiveStateByRunID(const QList<ChatMessage> &messages, const RunLiveness &isRunLive);
    // The given padding; else the remembered composer height (148 outside 80...420) plus 28, at
    // least 100, plus 14.
    static double bottomPadding(std::optional<double> contentBottomPadding, double rememberedComposerHeight);

Q_SIGNALS:
    // An input changed; so may have the content and the paddings.
    void inputsChanged();

private:
    void apply();
    RunLiveness liveness() const;

    ChatMessagesValue m_messages;
    QString m_conversationID;
    QString m_renderCacheIdentity;
    bool m_isLive = false;
    QPointer<TimelineHost> m_host;
    QMetaObject::Connection m_hostConnection;
    double m_contentTopPadding = 0;
    std::optional<double> m_contentBottomPadding;
    bool m_showImagesEnabled = true;
    QHash<QString, AgentRunChangeAction> m_actionsInFlight;
    WebTranscriptContent m_content;
};
