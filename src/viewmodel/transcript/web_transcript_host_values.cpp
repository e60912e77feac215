#include "viewmodel/transcript/web_transcript_host_values.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace WebTranscriptHostValues {

QHash<QString, bool> runLiveStateByRunID(const QList<ChatMessage> &messages, const QSet<QString> &liveRunIDs)
{
    QHash<QString, bool> live;
    for (const ChatMessage &message : messages) {
        if (const AgentRunRecord *run = message.agentRun()) {
            const bool isLive = liveRunIDs.contains(run->runID);
            live.insert(run->runID, isLive);
            live.insert(run->id, isLive);
        }
    }
    return live;
}

QList<ChatMessage> messagesWithThinkingRow(const QList<ChatMessage> &visible, const QString &thinkingRowID,
    bool isConversationWorking, const QHash<QString, bool> &runLiveStateByRunID)
{
    const bool workShows = std::any_of(visible.cbegin(), visible.cend(), [&](const ChatMessage &message) {
        const AgentRunRecord *run = message.agentRun();
        return message.role == ChatMessage::Role::Progress || (run && runLiveStateByRunID.value(run->runID));
    });
    if (!isConversationWorking || workShows)
        return visible;
    ChatMessage thinking;
    thinking.id = thinkingRowID;
    thinking.role = ChatMessage::Role::Progress;
    thinking.text = u"Thinking"_s;
    QList<ChatMessage> messages = visible;
    messages.append(thinking);
    return messages;
}

QString paneThinkingRowID(const QString &conversationID)
{
    return u"web-thinking-"_s + conversationID;
}

const AgentRunRecord *runRecord(const QList<ChatMessage> &messages, const QString &id)
{
    for (const ChatMessage &message : messages) {
        if (const AgentRunRecord *run = message.agentRun(); run && (run->runID == id || run->id == id))
            return run;
    }
    return nullptr;
}

double bottomPadding(double fixedBottomPadding, double bottomInset)
{
    return fixedBottomPadding + std::max(100.0, bottomInset + 28);
}

} // namespace WebTranscriptHostValues
