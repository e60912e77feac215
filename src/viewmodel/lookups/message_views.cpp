#include "viewmodel/lookups/message_views.h"

#include "model/uuid_text.h"
#include "model/visible_characters.h"
#include "runs/run_message_placement.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/other_windows.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"

#include <QSet>

namespace {

constexpr qsizetype previewLength = 800;

// The text without object replacement characters, trimmed.
QString cleanedText(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QChar(0xFFFC));
    return cleaned.trimmed();
}

} // namespace

MessageViews::MessageViews(const Conversation &conversation, const RunActivity &activity, const Messages &messages,
    const Runs &runs, const OtherWindows &otherWindows)
    : m_conversation(conversation)
    , m_activity(activity)
    , m_messages(messages)
    , m_runs(runs)
    , m_otherWindows(otherWindows)
{ }

QList<ChatMessage> MessageViews::messagesForComposingContext(const QUuid &contextID) const
{
    const ConversationState &conversation = m_conversation.state();
    QList<ChatMessage> messages;
    if (conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get() == contextID)
        messages = m_messages.list();
    else
        messages = conversation.composingMessagesByContext.value(contextID);
    const RunActivityState &activity = m_activity.state();
    if (const auto run = activity.pendingRunByComposingContext.constFind(contextID);
        run != activity.pendingRunByComposingContext.constEnd())
        return applyActiveRunRecordToMessages(messages, *run);
    return messages;
}

QList<ChatMessage> MessageViews::messagesForThread(const QString &threadID) const
{
    if (m_conversation.state().selectedThreadID.get() == threadID && !m_messages.list().isEmpty())
        return overlayInFlightRunMessages(m_messages.list(), threadID);
    return overlayInFlightRunMessages(m_conversation.cache().cachedMessagesByThreadID.value(threadID), threadID);
}

QList<ChatMessage> MessageViews::overlayInFlightRunMessages(
    const QList<ChatMessage> &messages, const QString &threadID) const
{
    // A run another window owns is shown as that window shows it.
    if (const std::optional<PeerWindow> owner = peerWindowRunningThread(threadID)) {
        const Conversation &theirs = *owner->conversation;
        if (theirs.state().selectedThreadID.get() == threadID)
            return owner->views->overlayInFlightRunMessages(owner->messages->list(), threadID);
        const auto &cache = theirs.cache().cachedMessagesByThreadID;
        const auto cached = cache.constFind(threadID);
        return owner->views->overlayInFlightRunMessages(cached == cache.constEnd() ? messages : *cached, threadID);
    }
    const std::optional<QUuid> runID = runIDForThread(threadID);
    if (!runID)
        return messages;
    return applyActiveRunRecordToMessages(messages, *runID);
}

std::optional<PeerWindow> MessageViews::peerWindowRunningThread(const QString &threadID) const
{
    for (const PeerWindow &peer : m_otherWindows.list()) {
        if (peer.views->runIDForThread(threadID))
            return peer;
    }
    return std::nullopt;
}

PeerRunControl *MessageViews::peerRunningThread(const QString &threadID) const
{
    const std::optional<PeerWindow> peer = peerWindowRunningThread(threadID);
    return peer ? peer->window : nullptr;
}

QList<ChatMessage> MessageViews::applyActiveRunRecordToMessages(
    const QList<ChatMessage> &messages, const QUuid &runID) const
{
    const Run *run = m_runs.run(runID);
    if (!run)
        return messages;
    QList<ChatMessage> shown = messages;
    if (run->activeAgentRun && run->activeAgentRun->showsInlineChatDisplay)
        shown = RunMessagePlacement::insertAgentRunMessage(*run->activeAgentRun, run->activeAgentRun->messageID, shown);
    // The run's steers stay on screen until its transcript holds them.
    if (!run->optimisticSteerMessages.isEmpty()) {
        shown = RunMessagePlacement::placeOptimisticSteerMessages(
            shown, run->optimisticSteerMessages, UuidText::text(runID))
                    .messages;
    }
    return shown;
}

std::optional<QUuid> MessageViews::runIDForThread(const QString &threadID) const
{
    return m_activity.runIDForThread(threadID);
}

std::optional<ChatListMessagePreview> MessageViews::latestMessagePreview(const QList<ChatMessage> &messages)
{
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        QString text;
        std::optional<QDateTime> time;
        const bool plain = std::holds_alternative<ChatMessage::Plain>(message->displayKind);
        if (plain && (message->role == ChatMessage::Role::User || message->role == ChatMessage::Role::Assistant)) {
            text = message->text;
            time = message->timestamp;
        } else if (const AgentRunRecord *run = message->agentRun();
                   run && message->role == ChatMessage::Role::Assistant && run->status == AgentRunStatus::Completed) {
            text = run->finalSummary;
            time = run->finishedAt ? run->finishedAt : message->timestamp;
        } else {
            continue;
        }
        if (auto preview = cleanedPreview(text, time))
            return preview;
    }
    return std::nullopt;
}

std::optional<ChatListMessagePreview> MessageViews::cleanedPreview(
    const QString &text, const std::optional<QDateTime> &time)
{
    QString cleaned = cleanedText(text);
    if (cleaned.isEmpty())
        return std::nullopt;
    if (cleaned.size() > previewLength)
        cleaned = VisibleCharacters::prefix(cleaned, previewLength);
    return ChatListMessagePreview{ cleaned, time };
}

void MessageViews::appendUniqueProvider(const std::optional<AIProvider> &provider, QList<AIProvider> &providers)
{
    if (provider && !providers.contains(*provider))
        providers.append(*provider);
}
