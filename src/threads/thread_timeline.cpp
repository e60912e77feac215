#include "threads/thread_timeline.h"

#include "model/message_text.h"
#include "model/run_timeline_digest.h"
#include "model/uuid_text.h"
#include "runs/run_keys.h"
#include "runs/run_message_placement.h"
#include "runs/run_record_index.h"
#include "runs/run_record_merging.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ThreadTimeline {

namespace {

using RunKeys::effectiveRunID;
using RunRecordMerging::mergedAgentRunRecord;
using RunRecordMerging::recordDate;
using RunRecordMerging::trimmedText;

ChatMessage agentRunMessage(const AgentRunRecord &record, const QString &id, const std::optional<QDateTime> &timestamp)
{
    ChatMessage message;
    message.id = id;
    message.role = ChatMessage::Role::Assistant;
    message.text = record.finalSummary;
    message.timestamp = timestamp;
    message.displayKind = ChatMessage::AgentRun{ record };
    message.sourceAssistantMessageID = record.assistantMessageID;
    return message;
}

// A map from a trimmed id to the record, copies of one id merged as they come.
template <typename Combine>
QHash<QString, AgentRunRecord> recordsByID(
    const QList<AgentRunRecord> &records, QString (*idOf)(const AgentRunRecord &), Combine combine)
{
    QHash<QString, AgentRunRecord> byID;
    for (const AgentRunRecord &record : records) {
        const QString id = idOf(record);
        if (id.isEmpty())
            continue;
        const auto known = byID.find(id);
        if (known == byID.end())
            byID.insert(id, record);
        else
            combine(*known, record);
    }
    return byID;
}

QString assistantIDOf(const AgentRunRecord &record)
{
    return trimmedText(record.assistantMessageID);
}

QString messageIDOf(const AgentRunRecord &record)
{
    return record.messageID.trimmed();
}

class Interleaving
{
public:
    Interleaving(const QList<AgentRunRecord> &records, const QString &sessionID, qsizetype messageCount)
        : m_records(RunRecordMerging::deduplicatedAgentRunRecordIndex(records))
        , m_sessionID(sessionID)
    {
        m_byAssistantID
            = recordsByID(m_records.records(), assistantIDOf, [](AgentRunRecord &mapped, const AgentRunRecord &record) {
                  mapped = mergedAgentRunRecord(mapped, record);
              });
        m_byMessageID
            = recordsByID(m_records.records(), messageIDOf, [](AgentRunRecord &mapped, const AgentRunRecord &record) {
                  if (recordDate(record) >= recordDate(mapped))
                      mapped = mergedAgentRunRecord(mapped, record);
              });
        m_result.reserve(messageCount);
    }

    void take(const ChatMessage &message)
    {
        if (message.role != ChatMessage::Role::Assistant) {
            if (message.role == ChatMessage::Role::User
                && std::holds_alternative<ChatMessage::Plain>(message.displayKind))
                m_turnStart = m_result.size();
            m_result.append(message);
        } else if (const AgentRunRecord *carried = message.agentRun()) {
            takeAgentRunMessage(message, *carried);
        } else if (std::holds_alternative<ChatMessage::Plain>(message.displayKind) && !message.isInterimNarration) {
            takeAnswer(message);
        } else {
            m_result.append(message);
        }
    }

    QList<ChatMessage> finish()
    {
        insertLeftoverRuns();
        return std::move(m_result);
    }

private:
    void takeAgentRunMessage(const ChatMessage &message, const AgentRunRecord &carried)
    {
        const qsizetype unplaced = m_records.firstSameRun(carried, m_seen);
        if (unplaced < 0) {
            m_result.append(message);
            return;
        }
        const AgentRunRecord &record = m_records.records()[unplaced];
        place(mergedAgentRunRecord(record, carried), effectiveRunID(record), message);
    }

    void takeAnswer(const ChatMessage &message)
    {
        const QString sourceID = trimmedText(message.sourceAssistantMessageID);
        const RunRecordIndex::Text text(message.text);
        const auto mapped = [&](bool unplacedOnly) -> std::optional<AgentRunRecord> {
            const auto usable = [&](const AgentRunRecord &record) {
                return !unplacedOnly || !m_seen.contains(effectiveRunID(record));
            };
            if (!sourceID.isEmpty()) {
                const auto byAssistant = m_byAssistantID.constFind(sourceID);
                if (byAssistant != m_byAssistantID.cend() && usable(*byAssistant))
                    return *byAssistant;
            }
            const auto byMessage = m_byMessageID.constFind(message.id);
            if (byMessage != m_byMessageID.cend() && usable(*byMessage))
                return *byMessage;
            const qsizetype byText = m_records.bestAnswerMatch(message, text, !unplacedOnly, m_seen);
            return byText < 0 ? std::nullopt : std::optional(m_records.records()[byText]);
        };

        if (std::optional<AgentRunRecord> claimed = mapped(true)) {
            if (!sourceID.isEmpty())
                claimed->assistantMessageID = sourceID;
            claimed->finalSummary = RunRecordMerging::mergedRunText(claimed->finalSummary, message.text);
            const QString key = effectiveRunID(*claimed);
            place(std::move(*claimed), key, message);
            return;
        }
        // A later answer of a run already placed folds into it, but only within the run's own turn:
        // an answer after a further user message is that message's answer, whatever its words.
        const std::optional<AgentRunRecord> placedRun = mapped(false);
        const auto position
            = placedRun ? m_runMessageIndex.constFind(effectiveRunID(*placedRun)) : m_runMessageIndex.cend();
        if (position == m_runMessageIndex.cend() || (m_turnStart >= 0 && *position < m_turnStart)) {
            m_result.append(message);
            return;
        }
        foldInto(position.key(), *position, message);
    }

    // The message becomes the agent-run message of the record.
    void place(AgentRunRecord record, const QString &runKey, const ChatMessage &message)
    {
        record.sessionID = m_sessionID;
        record.messageID = message.id;
        m_seen.insert(runKey);
        m_runMessageIndex.insert(runKey, m_result.size());
        m_result.append(agentRunMessage(record, message.id, message.timestamp));
        m_placed.insert(runKey, std::move(record));
    }

    // A further assistant text of a placed run: merged into the run's summary and noted as a
    // milestone; the message itself is not shown.
    void foldInto(const QString &runKey, qsizetype position, const ChatMessage &message)
    {
        const ChatMessage &runMessage = m_result[position];
        AgentRunRecord record = *runMessage.agentRun();
        // A text block the run's answer holds as a paragraph of its own is answer, not a step: as a
        // step it would leave the answer.
        if (RunTimelineDigest::holdsParagraph(record.finalSummary, message.text))
            return;
        record.finalSummary = RunRecordMerging::mergedRunText(record.finalSummary, message.text);

        const QString key = MessageText::lowercasedWithoutWhitespace(message.text);
        const QString trimmed = message.text.trimmed();
        const bool noted = std::any_of(record.logEntries.cbegin(), record.logEntries.cend(), [&](const auto &entry) {
            return entry.kind == AgentRunLogKind::Milestone
                && MessageText::lowercasedWithoutWhitespace(entry.text) == key;
        });
        if (!key.isEmpty() && !trimmed.isEmpty() && !noted) {
            AgentRunLogEntry entry;
            entry.id = UuidText::random();
            entry.timestamp = message.timestamp.value_or(record.finishedAt.value_or(record.startedAt));
            entry.kind = AgentRunLogKind::Milestone;
            entry.text = trimmed;
            record.logEntries.append(std::move(entry));
        }

        m_result[position] = agentRunMessage(record, runMessage.id, runMessage.timestamp);
        m_placed.insert(runKey, std::move(record));
    }

    void insertLeftoverRuns()
    {
        QSet<QString> usedIDs;
        usedIDs.reserve(m_result.size());
        for (const ChatMessage &message : std::as_const(m_result))
            usedIDs.insert(message.id);

        QSet<QString> placedAssistantIDs;
        for (const AgentRunRecord &placed : std::as_const(m_placed))
            placedAssistantIDs.insert(assistantIDOf(placed));
        const RunRecordIndex placed(m_placed.values());

        QList<AgentRunRecord> leftovers;
        for (const AgentRunRecord &record : m_records.records()) {
            if (m_seen.contains(effectiveRunID(record)))
                continue;
            const QString assistantID = assistantIDOf(record);
            if (!assistantID.isEmpty() && placedAssistantIDs.contains(assistantID))
                continue;
            if (placed.firstSameRun(record) < 0)
                leftovers.append(record);
        }
        std::stable_sort(leftovers.begin(), leftovers.end(), RunRecordMerging::agentRunRecordPrecedes);

        for (AgentRunRecord &record : leftovers) {
            record.sessionID = m_sessionID;
            const QString baseID
                = record.messageID.trimmed().isEmpty() ? u"agent-run-"_s + effectiveRunID(record) : record.messageID;
            QString id = baseID;
            for (int suffix = 2; usedIDs.contains(id); ++suffix)
                id = baseID + u'-' + QString::number(suffix);
            usedIDs.insert(id);
            const QDateTime date = recordDate(record);
            const qsizetype index = RunMessagePlacement::agentRunInsertionIndex(record, m_result, date);
            m_result.insert(index, agentRunMessage(record, id, date));
        }
    }

    const RunRecordIndex m_records; // shown inline, de-duplicated, in record order
    const QString m_sessionID;
    QHash<QString, AgentRunRecord> m_byAssistantID;
    QHash<QString, AgentRunRecord> m_byMessageID;
    QSet<QString> m_seen; // effective run ids of placed runs
    QHash<QString, qsizetype> m_runMessageIndex; // effective run id -> position in m_result
    QHash<QString, AgentRunRecord> m_placed; // effective run id -> the record as placed
    QList<ChatMessage> m_result;
    qsizetype m_turnStart = -1; // position in m_result of the latest user message, -1 before the first
};

} // namespace

QList<ChatMessage> interleaveAgentRunMessages(
    const QList<ChatMessage> &messages, const QList<AgentRunRecord> &records, const QString &sessionID)
{
    Interleaving interleaving(records, sessionID, messages.size());
    for (const ChatMessage &message : messages)
        interleaving.take(message);
    return interleaving.finish();
}

} // namespace ThreadTimeline
