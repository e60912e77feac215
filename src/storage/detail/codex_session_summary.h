#pragma once

#include "model/claude_thread_summary.h"
#include "storage/detail/transcript_scan.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

// The thread-list row of one Codex rollout file (a main session or a subagent
// session), read in one pass that stops as soon as the file is known not to be
// listable.
namespace ClaudeStorageService {

// What one reading of a rollout has gathered so far. Times are milliseconds
// since 1970.
struct CodexSummaryState {
    bool skipFile = false; // the session meta marked the file as not listable; reading stops
    bool isSubagent = false;
    std::optional<QString> sessionID;
    std::optional<QString> threadID; // the summary's id
    std::optional<QString> parentSessionID;
    std::optional<QString> agentID;
    std::optional<QString> agentNickname;
    std::optional<QString> workingDirectory;
    std::optional<qint64> latestTimestamp; // of any line
    std::optional<qint64> lastUserMessageAt;
    std::optional<qint64> lastMessageAt;
    qint64 messageCount = 0;
    std::optional<QString> firstUserText;
    std::optional<QString> latestUserPreview;
    QString latestAssistantPreview; // the last answer since the last counted user
                                    // message

    bool operator==(const CodexSummaryState &) const = default;
};

// The title: the subagent's nickname, else the first words of the first user
// message, else the fallback.
QString codexThreadTitle(const CodexSummaryState &state, const QString &fallbackTitle);

// The text members of a message payload's content objects, one per line.
QString codexMessageText(const QJsonObject &payload);

// The summary of a rollout file; nothing when it cannot be read, has no
// session meta, counts no message or is marked as not listable. *unreadable,
// when given, tells whether the file could not be opened or read to its end.
std::optional<ClaudeThreadSummary> summarizeCodexRolloutFile(const QString &path, bool *unreadable = nullptr);
// The same, reading with a workspace that the caller reuses from file to file.
std::optional<ClaudeThreadSummary> summarizeCodexRolloutFile(
    TranscriptScan::Workspace &workspace, const QString &path, bool *unreadable);

} // namespace ClaudeStorageService
