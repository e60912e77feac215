#pragma once

#include "ui/webtranscript/render_keys.h"
#include "viewmodel/transcript/web_transcript_input.h"

#include <QDateTime>

#include <optional>

// The fingerprints and lengths that fill a render key, made from the view's inputs on the GUI thread
// at every update: counts, lengths and hashes only, so a 2,000-message thread costs one pass over
// ids and roles, and a long text costs its first and last 512 characters.
namespace RenderFingerprints {

inline constexpr qsizetype wholeTextDigestLimit = 1024;
inline constexpr qsizetype digestEndCharacters = 512;
inline constexpr qint64 liftOffLifetimeMilliseconds = 800;

// The text's length and, beyond 1024 UTF-16 units, its first and last 512 characters (else the whole
// text): a change in the middle of a long text that keeps its length keeps the digest.
size_t textDigest(const QString &text);

// The message count, then each message's id and role.
size_t messageWindowFingerprint(const QList<ChatMessage> &messages);
// The runs' spawned subagents, by run id in ascending order, each run's list in its display order.
size_t spawnedSubagentsFingerprint(const QHash<QString, QList<WebTranscriptSpawnedSubagent>> &byRunID);
// Every message but the newest: execution mode and, for a run, the state its row draws.
size_t lastRunStateFingerprint(const WebTranscriptContent &content);
// The plan file of every run, in order.
size_t planStateFingerprint(const QList<ChatMessage> &messages);
// The newest message's id, role, text and, for a run, its live state and newest log entry.
size_t lastMessageRuntimeFingerprint(const WebTranscriptContent &content);

// The newest message's answer length when it is the assistant's: its text, or a run's trimmed final
// summary; 0 otherwise.
qsizetype lastAssistantResponseTextLength(const QList<ChatMessage> &messages);

// The lift-off when its message is shown and it started less than 0.8 s before `now`.
std::optional<ComposerSendLiftOff> effectiveSendLiftOff(const WebTranscriptContent &content, const QDateTime &now);

// How many of the newest rows play the entry animation.
int latestAnimatedRowCount(const std::optional<ComposerSendLiftOff> &liftOff, const WebTranscriptContent &content,
    EntryAnimationMode mode, const std::optional<RenderKey> &previous, qsizetype newAssistantResponseLength);

// The lift-off start as milliseconds since 1970, halves away from zero.
qint64 liftOffMilliseconds(const QDateTime &startedAt);

// Whether the run is live: the map's value under its run id, else under its record id, else false.
bool mappedLiveState(const AgentRunRecord &record, const QHash<QString, bool> &runLiveStateByRunID);

} // namespace RenderFingerprints
