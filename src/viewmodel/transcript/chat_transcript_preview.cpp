#include "viewmodel/transcript/chat_transcript_preview.h"

#include "viewmodel/settings/composer_inset_memo.h"
#include "viewmodel/transcript/web_transcript_host_values.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

ChatTranscriptPreview::ChatTranscriptPreview(QObject *parent)
    : QObject(parent)
{
    apply();
}

void ChatTranscriptPreview::setMessages(const ChatMessagesValue &messages)
{
    if (m_messages == messages)
        return;
    m_messages = messages;
    apply();
}

void ChatTranscriptPreview::setConversationID(const QString &id)
{
    if (m_conversationID == id)
        return;
    m_conversationID = id;
    apply();
}

void ChatTranscriptPreview::setRenderCacheIdentity(const QString &identity)
{
    if (m_renderCacheIdentity == identity)
        return;
    m_renderCacheIdentity = identity;
    apply();
}

void ChatTranscriptPreview::setLive(bool live)
{
    if (m_isLive == live)
        return;
    m_isLive = live;
    apply();
}

void ChatTranscriptPreview::setHost(TimelineHost *host)
{
    if (m_host == host)
        return;
    disconnect(m_hostConnection);
    m_host = host;
    if (m_host)
        m_hostConnection = connect(m_host, &TimelineHost::runsChanged, this, &ChatTranscriptPreview::apply);
    apply();
}

void ChatTranscriptPreview::setContentTopPadding(double padding)
{
    if (m_contentTopPadding == padding)
        return;
    m_contentTopPadding = padding;
    apply();
}

QVariant ChatTranscriptPreview::contentBottomPadding() const
{
    return m_contentBottomPadding ? QVariant(*m_contentBottomPadding) : QVariant();
}

void ChatTranscriptPreview::setContentBottomPadding(const QVariant &padding)
{
    bool isNumber = false;
    const double value = padding.toDouble(&isNumber);
    const std::optional<double> given
        = padding.isValid() && isNumber && std::isfinite(value) ? std::optional(value) : std::nullopt;
    if (m_contentBottomPadding == given)
        return;
    m_contentBottomPadding = given;
    apply();
}

void ChatTranscriptPreview::setShowImagesEnabled(bool enabled)
{
    if (m_showImagesEnabled == enabled)
        return;
    m_showImagesEnabled = enabled;
    apply();
}

bool ChatTranscriptPreview::isEmpty() const
{
    return previewMessages(m_messages.messages, m_conversationID, m_isLive, liveness()).isEmpty();
}

ChatTranscriptPreview::RunLiveness ChatTranscriptPreview::liveness() const
{
    return [host = m_host](const AgentRunRecord &run) { return host && host->isRunLive(run); };
}

void ChatTranscriptPreview::apply()
{
    const RunLiveness isRunLive = liveness();
    WebTranscriptContent content;
    content.messages = previewMessages(m_messages.messages, m_conversationID, m_isLive, isRunLive);
    content.conversationID = m_conversationID;
    content.renderCacheIdentity = m_renderCacheIdentity;
    content.runLiveStateByRunID = runLiveStateByRunID(content.messages, isRunLive);
    content.runChangeActionInFlightByRunID = m_actionsInFlight;
    content.progressRowShimmerEnabled = m_isLive;
    content.markdownEnabled = true;
    content.showImagesEnabled = m_showImagesEnabled;
    m_content = std::move(content);
    Q_EMIT inputsChanged();
}

double ChatTranscriptPreview::resolvedBottomPadding() const
{
    return bottomPadding(m_contentBottomPadding, ComposerInsetMemo::remembered());
}

QList<ChatMessage> ChatTranscriptPreview::previewMessages(
    const QList<ChatMessage> &messages, const QString &conversationID, bool isLive, const RunLiveness &isRunLive)
{
    return WebTranscriptHostValues::messagesWithThinkingRow(
        messages, u"notch-preview-thinking-"_s + conversationID, isLive, runLiveStateByRunID(messages, isRunLive));
}

QHash<QString, bool> ChatTranscriptPreview::runLiveStateByRunID(
    const QList<ChatMessage> &messages, const RunLiveness &isRunLive)
{
    QHash<QString, bool> live;
    for (const ChatMessage &message : messages) {
        if (const AgentRunRecord *run = message.agentRun()) {
            const bool isLive = isRunLive(*run);
            live.insert(run->runID, isLive);
            live.insert(run->id, isLive);
        }
    }
    return live;
}

double ChatTranscriptPreview::bottomPadding(std::optional<double> contentBottomPadding, double rememberedComposerHeight)
{
    if (contentBottomPadding)
        return *contentBottomPadding;
    const double composer = rememberedComposerHeight >= ComposerInsetMemo::minimum
            && rememberedComposerHeight <= ComposerInsetMemo::maximum
        ? rememberedComposerHeight
        : ComposerInsetMemo::fallback;
    return std::max(100.0, composer + 28) + 14;
}
