#include "ui/webtranscript/render_fingerprints.h"

#include <algorithm>

namespace RenderFingerprints {

namespace {

// One fingerprint: values are mixed in order into one running hash.
class Hasher
{
public:
    template <typename T> Hasher &add(const T &value)
    {
        m_hash ^= qHash(value) + 0x9e3779b9 + (m_hash << 6) + (m_hash >> 2);
        return *this;
    }
    template <typename T> Hasher &add(const std::optional<T> &value)
    {
        add(value.has_value());
        if (value)
            add(*value);
        return *this;
    }
    size_t value() const { return m_hash; }

private:
    size_t m_hash = 0;
};

QString changeActionRaw(const QHash<QString, AgentRunChangeAction> &actions, const QString &key)
{
    const auto found = actions.constFind(key);
    return found == actions.constEnd() ? QString() : rawValue(*found);
}

// What a run's row shows of its file changes and of an undo or redo under way.
void addRunChanges(Hasher &hasher, const AgentRunRecord &run, const WebTranscriptContent &content)
{
    hasher.add(run.editedFiles.size())
        .add(run.fileSummary.files)
        .add(run.fileSummary.additions)
        .add(run.fileSummary.deletions)
        .add(run.wereChangesUndone)
        .add(run.persistedInlineDiffLinesByPath ? run.persistedInlineDiffLinesByPath->size() : 0)
        .add(changeActionRaw(content.runChangeActionInFlightByRunID, run.runID))
        .add(changeActionRaw(content.runChangeActionInFlightByRunID, run.id));
}

} // namespace

size_t textDigest(const QString &text)
{
    Hasher hasher;
    hasher.add(text.size());
    if (text.size() > wholeTextDigestLimit)
        hasher.add(QStringView(text).first(digestEndCharacters)).add(QStringView(text).last(digestEndCharacters));
    else
        hasher.add(text);
    return hasher.value();
}

size_t messageWindowFingerprint(const QList<ChatMessage> &messages)
{
    Hasher hasher;
    hasher.add(messages.size());
    for (const ChatMessage &message : messages)
        hasher.add(message.id).add(rawValue(message.role));
    return hasher.value();
}

size_t spawnedSubagentsFingerprint(const QHash<QString, QList<WebTranscriptSpawnedSubagent>> &byRunID)
{
    QStringList runIDs = byRunID.keys();
    std::sort(runIDs.begin(), runIDs.end());
    Hasher hasher;
    for (const QString &runID : runIDs) {
        hasher.add(runID);
        QList<WebTranscriptSpawnedSubagent> subagents = byRunID.value(runID);
        TranscriptOrderings::orderSpawnedSubagents(subagents);
        for (const WebTranscriptSpawnedSubagent &subagent : subagents)
            hasher.add(subagent.id)
                .add(subagent.nickname)
                .add(subagent.agentType)
                .add(subagent.createdAt.toMSecsSinceEpoch())
                .add(subagent.colorHex)
                .add(subagent.modelDisplayName)
                .add(subagent.agentDescription);
    }
    return hasher.value();
}

bool mappedLiveState(const AgentRunRecord &record, const QHash<QString, bool> &runLiveStateByRunID)
{
    if (const auto found = runLiveStateByRunID.constFind(record.runID); found != runLiveStateByRunID.constEnd())
        return *found;
    return runLiveStateByRunID.value(record.id, false);
}

size_t lastRunStateFingerprint(const WebTranscriptContent &content)
{
    Hasher hasher;
    for (qsizetype i = 0; i + 1 < content.messages.size(); ++i) {
        const ChatMessage &message = content.messages[i];
        hasher.add(rawValue(message.executionMode));
        const AgentRunRecord *run = message.agentRun();
        if (!run)
            continue;
        hasher.add(run->runID).add(rawValue(run->status)).add(mappedLiveState(*run, content.runLiveStateByRunID));
        addRunChanges(hasher, *run, content);
    }
    return hasher.value();
}

size_t planStateFingerprint(const QList<ChatMessage> &messages)
{
    Hasher hasher;
    for (const ChatMessage &message : messages) {
        if (const AgentRunRecord *run = message.agentRun())
            hasher.add(run->planFilePath.value_or(QString()));
    }
    return hasher.value();
}

size_t lastMessageRuntimeFingerprint(const WebTranscriptContent &content)
{
    Hasher hasher;
    if (content.messages.isEmpty())
        return hasher.value();
    const ChatMessage &message = content.messages.constLast();
    hasher.add(message.id)
        .add(rawValue(message.role))
        .add(textDigest(message.text))
        .add(rawValue(message.executionMode));
    const AgentRunRecord *run = message.agentRun();
    if (!run)
        return hasher.value();
    hasher.add(run->runID)
        .add(rawValue(run->status))
        .add(mappedLiveState(*run, content.runLiveStateByRunID))
        .add(rawValue(run->currentActivity))
        .add(run->logEntries.size());
    addRunChanges(hasher, *run, content);
    if (!run->logEntries.isEmpty()) {
        const AgentRunLogEntry &entry = run->logEntries.constLast();
        hasher.add(rawValue(entry.kind))
            .add(textDigest(entry.text))
            .add(textDigest(entry.detailText.value_or(QString())))
            .add(entry.timestamp.toMSecsSinceEpoch());
    }
    return hasher.value();
}

qsizetype lastAssistantResponseTextLength(const QList<ChatMessage> &messages)
{
    if (messages.isEmpty() || messages.constLast().role != ChatMessage::Role::Assistant)
        return 0;
    const ChatMessage &message = messages.constLast();
    if (std::holds_alternative<ChatMessage::Plain>(message.displayKind))
        return message.text.size();
    if (const AgentRunRecord *run = message.agentRun())
        return run->finalSummary.trimmed().size();
    return 0;
}

std::optional<ComposerSendLiftOff> effectiveSendLiftOff(const WebTranscriptContent &content, const QDateTime &now)
{
    const std::optional<ComposerSendLiftOff> &liftOff = content.composerSendLiftOff;
    if (!liftOff)
        return std::nullopt;
    const bool shown = std::any_of(content.messages.cbegin(), content.messages.cend(),
        [&](const ChatMessage &message) { return message.id == liftOff->messageID; });
    if (!shown || liftOff->startedAt.msecsTo(now) >= liftOffLifetimeMilliseconds)
        return std::nullopt;
    return liftOff;
}

int latestAnimatedRowCount(const std::optional<ComposerSendLiftOff> &liftOff, const WebTranscriptContent &content,
    EntryAnimationMode mode, const std::optional<RenderKey> &previous, qsizetype newAssistantResponseLength)
{
    const QList<ChatMessage> &messages = content.messages;
    if (liftOff) {
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (messages[i].id == liftOff->messageID)
                return int(messages.size() - i);
        }
    }
    if (mode != EntryAnimationMode::LatestOnly || !previous || previous->conversationID != content.conversationID)
        return 0;
    const QString newestID = messages.isEmpty() ? QString() : messages.constLast().id;
    if (previous->lastMessageID == newestID)
        return previous->lastAssistantResponseTextLength < newAssistantResponseLength ? 1 : 0;
    return int(std::clamp<qsizetype>(messages.size() - previous->messagesCount, 1, 3));
}

qint64 liftOffMilliseconds(const QDateTime &startedAt)
{
    return startedAt.toMSecsSinceEpoch();
}

} // namespace RenderFingerprints
