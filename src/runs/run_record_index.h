#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "model/message_text.h"

#include <QList>
#include <QMultiHash>
#include <QSet>
#include <QString>

#include <optional>
#include <set>
#include <utility>
#include <vector>

// A thread's run records prepared for the two questions that joining the thread with its runs asks
// of them again and again: which record is the same run as another (agentRunRecordsMatch), and
// which finished record an answer's words belong to (attachAgentRunRecords). Each record's ids are
// trimmed once and its summary's comparison keys made once, when first compared; the records are
// found by their ids and their dates, so a question reads only the records that share an id with
// it or lie close enough in time to match, and a thread of thousands of answers and runs costs
// about its length, not answers times runs times text. The answers are exactly those of the
// functions in RunRecordMerging asked of every record in order (those functions are this index
// over the records they are given). Not thread-safe: one index per task.
class RunRecordIndex
{
public:
    // A text prepared for comparison: its comparison key (MessageText::lowercasedWithoutWhitespace),
    // that key's length and first 220 characters, and its near-duplicate key, each made when first
    // needed and kept.
    class Text
    {
    public:
        explicit Text(const QString &text);
        const QString &key() const;
        qsizetype keyLength() const; // in visible characters
        const QString &keyPrefix() const;
        const MessageText::NearDuplicateKey &nearDuplicateKey() const { return m_nearDuplicate; }

    private:
        QString m_text;
        mutable std::optional<QString> m_key;
        mutable std::optional<qsizetype> m_keyLength;
        mutable std::optional<QString> m_keyPrefix;
        MessageText::NearDuplicateKey m_nearDuplicate;
    };

    RunRecordIndex() = default;
    explicit RunRecordIndex(const QList<AgentRunRecord> &records);

    // The records, in the order given and appended.
    const QList<AgentRunRecord> &records() const { return m_records; }

    void append(const AgentRunRecord &record);
    void replace(qsizetype position, const AgentRunRecord &record);

    // The position of the first record that is the same run as `record` (agentRunRecordsMatch with
    // the indexed record first), passing over records whose effective run id is in `passedOver`;
    // -1 when there is none.
    qsizetype firstSameRun(const AgentRunRecord &record, const QSet<QString> &passedOver = {}) const;

    // The position of the record that attachAgentRunRecords would give the message whose text is
    // `text`; -1 when there is none.
    qsizetype bestAnswerMatch(
        const ChatMessage &message, const Text &text, bool includeSeen, const QSet<QString> &seenRunIDs) const;

    // The score that agentRunTextMatchScore gives two texts: 1000 for equal keys, 800 when one holds
    // the other, 620 when one holds the other's first 220 characters, else 0.
    static int textMatchScore(const Text &a, const Text &b);
    // Whether agentRunRecordMatchesMessageText holds, for a record shown inline.
    static bool textsMatch(const Text &message, const Text &summary);
    // agentRunRecordsMatch of two records outside any index.
    static bool areSameRun(const AgentRunRecord &a, const AgentRunRecord &b);

private:
    // One record with what the questions read of it.
    struct Entry {
        explicit Entry(const AgentRunRecord &record);
        // agentRunRecordsMatch(this record, other's).
        bool isSameRun(const Entry &other) const;

        QString assistantID; // trimmed, blank when absent
        QString runID;
        QString messageID;
        QString effectiveRunID;
        bool applicationRun = false;
        bool attachable = false; // shown inline, and finished or not running
        std::optional<qint64> dateMs; // the record date; absent when it is not a valid date
        std::optional<qint64> startedMs; // when the run began, when that is a valid date
        AgentRunSummary fileSummary;
        qsizetype editedFileCount = 0;
        Text summary;
    };

    void index(qsizetype position);
    void unindex(qsizetype position);
    // The positions, ascending and each once, of the records dated within `windowMs` of `dateMs`
    // and of those without a valid date, appended to the positions given.
    void addDatedNear(std::vector<qsizetype> &positions, qint64 dateMs, qint64 windowMs) const;

    QList<AgentRunRecord> m_records;
    std::vector<Entry> m_entries;
    QMultiHash<QString, qsizetype> m_byAssistantID;
    QMultiHash<QString, qsizetype> m_byRunID;
    QMultiHash<QString, qsizetype> m_byMessageID;
    std::set<std::pair<qint64, qsizetype>> m_byDate;
    std::set<qsizetype> m_undated;
};
