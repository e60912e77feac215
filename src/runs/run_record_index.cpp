#include "runs/run_record_index.h"

#include "model/json_date.h"
#include "model/visible_characters.h"
#include "runs/run_keys.h"
#include "runs/run_record_merging.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr qsizetype textMatchPrefixLength = 220;
// Two copies of one run that share no id match by their summaries only this close in time.
constexpr qint64 sameRunWindowMs = 1200 * 1000;
// An answer takes a run by its words only this close to the run's date.
constexpr qint64 attachWindowMs = 600 * 1000;

// Seconds between two record dates, 0 when either is not a valid date (as QDateTime::msecsTo has
// it).
double secondsBetween(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
    return a && b ? std::abs(double(*b - *a) / 1000.0) : 0.0;
}

void addIndexed(std::vector<qsizetype> &positions, const QMultiHash<QString, qsizetype> &byID, const QString &id)
{
    if (id.isEmpty())
        return;
    for (auto it = byID.constFind(id); it != byID.cend() && it.key() == id; ++it)
        positions.push_back(*it);
}

void sortUnique(std::vector<qsizetype> &positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

} // namespace

RunRecordIndex::Text::Text(const QString &text)
    : m_text(text)
    , m_nearDuplicate(text)
{ }

const QString &RunRecordIndex::Text::key() const
{
    if (!m_key)
        m_key = MessageText::lowercasedWithoutWhitespace(m_text);
    return *m_key;
}

qsizetype RunRecordIndex::Text::keyLength() const
{
    if (!m_keyLength)
        m_keyLength = VisibleCharacters::count(key());
    return *m_keyLength;
}

const QString &RunRecordIndex::Text::keyPrefix() const
{
    if (!m_keyPrefix)
        m_keyPrefix = VisibleCharacters::prefix(key(), textMatchPrefixLength);
    return *m_keyPrefix;
}

RunRecordIndex::Entry::Entry(const AgentRunRecord &record)
    : assistantID(RunRecordMerging::trimmedText(record.assistantMessageID))
    , runID(record.runID.trimmed())
    , messageID(record.messageID.trimmed())
    , effectiveRunID(RunKeys::effectiveRunID(record))
    , applicationRun(RunKeys::isApplicationRun(record))
    , attachable(record.showsInlineChatDisplay && (record.status != AgentRunStatus::Running || record.finishedAt))
    , fileSummary(record.fileSummary)
    , editedFileCount(record.editedFiles.size())
    , summary(record.finalSummary)
{
    const QDateTime date = RunRecordMerging::recordDate(record);
    if (date.isValid())
        dateMs = date.toMSecsSinceEpoch();
    if (record.startedAt.isValid() && record.startedAt != JsonDate::distantPast())
        startedMs = record.startedAt.toMSecsSinceEpoch();
}

bool RunRecordIndex::Entry::isSameRun(const Entry &other) const
{
    if (!assistantID.isEmpty() && assistantID == other.assistantID)
        return true;
    if (!runID.isEmpty() && runID == other.runID)
        return true;
    if (!messageID.isEmpty() && messageID == other.messageID)
        return true;
    // Two runs this application started are told apart by their ids alone: the same question asked
    // twice gets the same answer twice, and each is a turn of its own.
    if (applicationRun && other.applicationRun)
        return false;
    // Every match by the summaries below needs the two dates within 1200 s: the cheap test first.
    const double seconds = secondsBetween(dateMs, other.dateMs);
    if (seconds > double(sameRunWindowMs) / 1000.0)
        return false;

    const QString &keyA = summary.key();
    const QString &keyB = other.summary.key();
    if (keyA.isEmpty() || keyB.isEmpty())
        return false;
    if (keyA != keyB && !keyA.contains(keyB) && !keyB.contains(keyA))
        return false;

    const qsizetype shorter = std::min(summary.keyLength(), other.summary.keyLength());
    const bool near = seconds <= 120 && shorter >= 24;
    const bool farButLong = seconds <= 1200 && shorter >= 40;
    if (fileSummary == other.fileSummary)
        return near || farButLong;
    if (editedFileCount != other.editedFileCount)
        return near;
    return near || (farButLong && editedFileCount > 0);
}

RunRecordIndex::RunRecordIndex(const QList<AgentRunRecord> &records)
    : m_records(records)
{
    m_entries.reserve(size_t(records.size()));
    for (qsizetype position = 0; position < records.size(); ++position) {
        m_entries.emplace_back(records[position]);
        index(position);
    }
}

void RunRecordIndex::append(const AgentRunRecord &record)
{
    m_records.append(record);
    m_entries.emplace_back(record);
    index(m_records.size() - 1);
}

void RunRecordIndex::replace(qsizetype position, const AgentRunRecord &record)
{
    unindex(position);
    const bool sameSummary = m_records[position].finalSummary == record.finalSummary;
    Entry entry(record);
    if (sameSummary)
        entry.summary = m_entries[size_t(position)].summary; // with the keys it has made
    m_entries[size_t(position)] = std::move(entry);
    m_records[position] = record;
    index(position);
}

void RunRecordIndex::index(qsizetype position)
{
    const Entry &entry = m_entries[size_t(position)];
    if (!entry.assistantID.isEmpty())
        m_byAssistantID.insert(entry.assistantID, position);
    if (!entry.runID.isEmpty())
        m_byRunID.insert(entry.runID, position);
    if (!entry.messageID.isEmpty())
        m_byMessageID.insert(entry.messageID, position);
    if (entry.dateMs)
        m_byDate.emplace(*entry.dateMs, position);
    else
        m_undated.insert(position);
}

void RunRecordIndex::unindex(qsizetype position)
{
    const Entry &entry = m_entries[size_t(position)];
    m_byAssistantID.remove(entry.assistantID, position);
    m_byRunID.remove(entry.runID, position);
    m_byMessageID.remove(entry.messageID, position);
    if (entry.dateMs)
        m_byDate.erase({ *entry.dateMs, position });
    else
        m_undated.erase(position);
}

void RunRecordIndex::addDatedNear(std::vector<qsizetype> &positions, qint64 dateMs, qint64 windowMs) const
{
    for (auto it = m_byDate.lower_bound({ dateMs - windowMs, std::numeric_limits<qsizetype>::min() });
         it != m_byDate.end() && it->first <= dateMs + windowMs; ++it)
        positions.push_back(it->second);
    positions.insert(positions.end(), m_undated.begin(), m_undated.end());
}

qsizetype RunRecordIndex::firstSameRun(const AgentRunRecord &record, const QSet<QString> &passedOver) const
{
    const Entry probe(record);
    std::vector<qsizetype> candidates;
    if (!probe.summary.key().isEmpty() && !probe.dateMs) {
        // Without a date of its own the record is at no distance from any other.
        candidates.resize(m_entries.size());
        std::iota(candidates.begin(), candidates.end(), qsizetype(0));
    } else {
        addIndexed(candidates, m_byAssistantID, probe.assistantID);
        addIndexed(candidates, m_byRunID, probe.runID);
        addIndexed(candidates, m_byMessageID, probe.messageID);
        if (!probe.summary.key().isEmpty())
            addDatedNear(candidates, *probe.dateMs, sameRunWindowMs);
        sortUnique(candidates);
    }
    for (const qsizetype position : candidates) {
        const Entry &entry = m_entries[size_t(position)];
        if (!passedOver.contains(entry.effectiveRunID) && entry.isSameRun(probe))
            return position;
    }
    return -1;
}

qsizetype RunRecordIndex::bestAnswerMatch(
    const ChatMessage &message, const Text &text, bool includeSeen, const QSet<QString> &seenRunIDs) const
{
    std::optional<qint64> messageMs;
    if (message.timestamp && message.timestamp->isValid())
        messageMs = message.timestamp->toMSecsSinceEpoch();
    std::vector<qsizetype> candidates;
    if (messageMs) {
        addDatedNear(candidates, *messageMs, attachWindowMs);
        sortUnique(candidates);
    } else {
        // An answer without a valid time is at no distance from any run.
        candidates.resize(m_entries.size());
        std::iota(candidates.begin(), candidates.end(), qsizetype(0));
    }

    // Between runs whose answers read alike, the run that was under way when the answer was written
    // made it: the record date is the run's end, so a run that ended just before a later answer
    // began is nearer to it than the run that wrote it.
    const auto wasUnderWay = [&](const Entry &entry) {
        return messageMs && entry.startedMs && entry.dateMs && *entry.startedMs <= *messageMs
            && *messageMs <= *entry.dateMs;
    };
    qsizetype best = -1;
    int bestScore = 0;
    bool bestUnderWay = false;
    double bestDistance = 0;
    for (const qsizetype position : candidates) {
        const Entry &entry = m_entries[size_t(position)];
        if (!entry.attachable || (!includeSeen && seenRunIDs.contains(entry.effectiveRunID)))
            continue;
        const double distance = secondsBetween(entry.dateMs, messageMs);
        if (distance > double(attachWindowMs) / 1000.0)
            continue;
        if (text.key().isEmpty() || entry.summary.key().isEmpty())
            continue;
        const int score = textMatchScore(text, entry.summary);
        if (score == 0 && !MessageText::isNearDuplicate(text.nearDuplicateKey(), entry.summary.nearDuplicateKey()))
            continue;
        const bool underWay = wasUnderWay(entry);
        if (best < 0 || score > bestScore
            || (score == bestScore && (underWay != bestUnderWay ? underWay : distance < bestDistance))) {
            best = position;
            bestScore = score;
            bestUnderWay = underWay;
            bestDistance = distance;
        }
    }
    return best;
}

int RunRecordIndex::textMatchScore(const Text &a, const Text &b)
{
    const QString &keyA = a.key();
    const QString &keyB = b.key();
    if (keyA.isEmpty() || keyB.isEmpty())
        return 0;
    if (keyA == keyB)
        return 1000;
    if (keyB.contains(keyA) || keyA.contains(keyB))
        return 800;
    if (keyB.contains(a.keyPrefix()) || keyA.contains(b.keyPrefix()))
        return 620;
    return 0;
}

bool RunRecordIndex::textsMatch(const Text &message, const Text &summary)
{
    if (message.key().isEmpty() || summary.key().isEmpty())
        return false;
    return textMatchScore(message, summary) > 0
        || MessageText::isNearDuplicate(message.nearDuplicateKey(), summary.nearDuplicateKey());
}

bool RunRecordIndex::areSameRun(const AgentRunRecord &a, const AgentRunRecord &b)
{
    return Entry(a).isSameRun(Entry(b));
}
