#pragma once

#include "ui/webtranscript/chat_messages_value.h"
#include "ui/webtranscript/web_transcript_coordinator.h"
#include "viewmodel/timeline/timeline_host.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// One conversation as the transcript page in a fixed viewport, for previews (the notch bar's hover
// preview of a chat). It feeds its own page a fixed set of inputs that switch off what a preview
// must not do (popovers, run actions, scroll commands, older messages, seismic effects) and keeps
// only the opening of a long message; a live chat that shows no work of its own gets a "Thinking"
// row. Every change of an input recomputes the page's content. Made by the preview's item
// (ChatTranscriptPreviewItem). GUI thread only.
class ChatTranscriptPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the preview's item")
    Q_PROPERTY(WebTranscriptCoordinator *coordinator READ coordinator CONSTANT)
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
    ~ChatTranscriptPreview() override;

    WebTranscriptCoordinator *coordinator() const { return m_coordinator; }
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
    // The window's undo and redo in flight, by run id (shown on the runs' change controls).
    void setRunChangeActionsInFlight(const QHash<QString, AgentRunChangeAction> &actions);
    bool isEmpty() const;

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
    void inputsChanged();
    // The page asked to open a long message.
    void longMessageRequested(const QString &messageID);

private:
    void apply();
    RunLiveness liveness() const;

    WebTranscriptCoordinator *m_coordinator;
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
};
