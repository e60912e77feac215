#pragma once

#include "model/claude_thread_summary.h"
#include "storage/detail/transcript_scan.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// The thread-list row of one Claude Code session or subagent transcript, read
// from the whole file in one pass.
namespace ClaudeStorageService {

// What one reading of a transcript has gathered so far. Times are milliseconds
// since 1970.
struct ClaudeSummaryState {
    std::optional<QString> sessionID; // first non-blank "sessionId", trimmed
    std::optional<QString> agentID; // first non-blank "agentId", trimmed
    std::optional<QString> workingDirectory; // first non-empty "cwd", untrimmed
    std::optional<qint64> latestTimestamp; // of any record
    std::optional<qint64> lastUserMessageAt;
    std::optional<qint64> lastMessageAt; // user messages and assistant answers with text
    qint64 messageCount = 0;
    std::optional<QString> latestUserPreview;
    QString latestAssistantPreview; // the last answer since the last user message
    std::optional<QString> firstUserText; // display text of the first user message that has one

    bool operator==(const ClaudeSummaryState &) const = default;
};

// Applies one transcript line (without its line feed). Lines that are not JSON
// objects, records of other types, main-session sidechain records, meta
// records, tool results, local-command markup, interruption markers and
// clarification answers change at most the ids, the working directory and the
// latest timestamp.
void applyClaudeSummaryLine(QByteArrayView line, bool isSubagent, ClaudeSummaryState &state);

// The session id: the transcript's own, else the fallback (trimmed, when not
// blank), else the stem.
QString resolveClaudeSessionID(
    const ClaudeSummaryState &state, const std::optional<QString> &sessionIDFallback, const QString &fileStem);

// The summary of a session file, or nothing when it cannot be read or counts
// no message. projectFallback stands in for the project path when no record
// names a working directory; sessionIDFallback (the session folder of a
// subagent file) for the session id; agentIDHint is a subagent's id from its
// file name. *unreadable, when given, tells whether the file could not be
// opened or read to its end (a result that must not be remembered).
std::optional<ClaudeThreadSummary> summarizeClaudeSessionFile(const QString &path, const QString &projectFallback,
    bool isSubagent, const std::optional<QString> &sessionIDFallback, const std::optional<QString> &agentIDHint,
    bool *unreadable = nullptr);
// The same, reading with a workspace that the caller reuses from file to file.
std::optional<ClaudeThreadSummary> summarizeClaudeSessionFile(TranscriptScan::Workspace &workspace, const QString &path,
    const QString &projectFallback, bool isSubagent, const std::optional<QString> &sessionIDFallback,
    const std::optional<QString> &agentIDHint, bool *unreadable);

} // namespace ClaudeStorageService
