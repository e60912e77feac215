#include "runs/run_message_placement.h"

#include "model/json_date.h"

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace RunMessagePlacement {

QList<ChatMessage> insertAgentRunMessage(
    const AgentRunRecord &record, const QString &messageID, QList<ChatMessage> messages)
{
    if (!record.showsInlineChatDisplay)
        return messages;

    ChatMessage card;
    card.id = messageID;
    card.role = ChatMessage::Role::Assistant;
    card.text = record.finalSummary;
    card.timestamp = record.startedAt;
    card.displayKind = ChatMessage::AgentRun{ record };
    card.sourceAssistantMessageID = record.assistantMessageID;

    auto existing = std::find_if(
        messages.begin(), messages.end(), [&](const ChatMessage &message) { return message.id == messageID; });
    if (existing == messages.end() && record.assistantMessageID) {
        existing = std::find_if(messages.begin(), messages.end(), [&](const ChatMessage &message) {
            return message.role == ChatMessage::Role::Assistant
                && message.sourceAssistantMessageID == record.assistantMessageID;
        });
    }
    if (existing != messages.end())
        messages.erase(existing);

    const qsizetype index = agentRunInsertionIndex(record, messages, record.startedAt);
    messages.insert(index, std::move(card));
    return messages;
}

namespace {

// The index of the first message after `index` that is no compaction marker.
qsizetype pastCompactionMarkers(const QList<ChatMessage> &messages, qsizetype index)
{
    qsizetype position = index + 1;
    while (position < messages.size() && messages.at(position).id.startsWith(u"compact-"_s))
        ++position;
    return position;
}

// Whether another run that started no later than `startedAt` already answers the user message at
// `index`: its card follows the message.
bool answeredByEarlierRun(const QList<ChatMessage> &messages, qsizetype index, const AgentRunRecord &record)
{
    const qsizetype next = pastCompactionMarkers(messages, index);
    const AgentRunRecord *run = next < messages.size() ? messages.at(next).agentRun() : nullptr;
    return run && run->runID != record.runID && run->startedAt <= record.startedAt;
}

} // namespace

qsizetype agentRunInsertionIndex(
    const AgentRunRecord &record, const QList<ChatMessage> &messages, const QDateTime &referenceDate)
{
    const QDateTime &startedAt = record.startedAt;
    // The user message nearest the start, within the window; a message an earlier run already
    // answers gives way to one that no run answers yet (the agent writes a message sent while a
    // run worked a little after this run started, later than the earlier message is before it).
    const auto nearestUserMessage = [&](bool skipAnswered) {
        qsizetype anchor = -1;
        qint64 anchorDistance = 0;
        bool anchorAtOrBefore = false;
        for (qsizetype index = 0; index < messages.size(); ++index) {
            const ChatMessage &message = messages.at(index);
            if (message.role != ChatMessage::Role::User || !message.timestamp)
                continue;
            const qint64 offset = startedAt.msecsTo(*message.timestamp);
            const qint64 distance = std::llabs(offset);
            if (distance > placementWindowSeconds * 1000)
                continue;
            if (skipAnswered && answeredByEarlierRun(messages, index, record))
                continue;
            const bool atOrBefore = offset <= 0;
            if (anchor < 0 || distance < anchorDistance
                || (distance == anchorDistance && atOrBefore && !anchorAtOrBefore)) {
                anchor = index;
                anchorDistance = distance;
                anchorAtOrBefore = atOrBefore;
            }
        }
        return anchor;
    };
    qsizetype anchor = nearestUserMessage(true);
    if (anchor < 0)
        anchor = nearestUserMessage(false);

    if (anchor < 0) {
        const auto later = std::find_if(messages.cbegin(), messages.cend(),
            [&](const ChatMessage &message) { return message.timestamp && *message.timestamp > referenceDate; });
        return later - messages.cbegin();
    }

    qsizetype position = anchor + 1;
    while (position < messages.size()) {
        const ChatMessage &message = messages.at(position);
        const AgentRunRecord *run = message.agentRun();
        if (message.id.startsWith(u"compact-"_s) || (run && run->startedAt <= startedAt))
            ++position;
        else
            break;
    }
    return position;
}

qsizetype lastUserMessageWithText(const QList<ChatMessage> &messages, const QString &text, const QString &exceptID)
{
    const auto normalized = [](QString words) { return words.remove(QChar(0xFFFC)).trimmed(); };
    const QString key = normalized(text);
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const ChatMessage &message = messages.at(i);
        if (message.role == ChatMessage::Role::User && (exceptID.isEmpty() || message.id != exceptID)
            && normalized(message.text) == key)
            return i;
    }
    return -1;
}

namespace {

constexpr qint64 steerMatchLeewaySeconds = 5;

QString steerKey(const QString &text)
{
    return QString(text).remove(QChar(0xFEFF)).trimmed();
}

} // namespace

SteerPlacement placeOptimisticSteerMessages(
    QList<ChatMessage> messages, const QList<ChatMessage> &steers, const QString &runID)
{
    SteerPlacement placement;
    for (const ChatMessage &steer : steers) {
        if (std::ranges::any_of(messages, [&](const ChatMessage &listed) { return listed.id == steer.id; })) {
            placement.remaining.append(steer);
            continue;
        }
        const QString key = steerKey(steer.text);
        const QDateTime cutOff = steer.timestamp.value_or(JsonDate::distantPast()).addSecs(-steerMatchLeewaySeconds);
        const auto found = std::find_if(messages.crbegin(), messages.crend(), [&](const ChatMessage &listed) {
            // An undated message counts as written in the far future.
            return listed.role == ChatMessage::Role::User && (!listed.timestamp || *listed.timestamp >= cutOff)
                && steerKey(listed.text) == key;
        });
        if (found != messages.crend()) {
            placement.confirmed.append({ steer, *found });
            continue;
        }
        const auto card = std::ranges::find_if(messages, [&runID](const ChatMessage &listed) {
            const AgentRunRecord *record = listed.agentRun();
            return record && record->runID.compare(runID, Qt::CaseInsensitive) == 0;
        });
        messages.insert(card - messages.begin(), steer);
        placement.remaining.append(steer);
    }
    placement.messages = std::move(messages);
    return placement;
}

} // namespace RunMessagePlacement
