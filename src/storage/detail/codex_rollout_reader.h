#pragma once

#include "model/agent_run_log_entry.h"
#include "model/chat_message.h"
#include "model/claude_effort.h"
#include "model/claude_thread_summary.h"
#include "storage/thread_message_load_options.h"
#include "storage/thread_messages_load_result.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A Codex rollout file as the conversation a thread shows: user messages and final answers as
// plain messages, and each turn's reasoning summaries and commentary folded into one agent-run
// message whose record carries them as log lines (with the images the turn's tools produced).
namespace ClaudeStorageService {

// The state of one reading of a rollout.
struct CodexLoadState {
    QList<ChatMessage> messages; // oldest first
    QList<AgentRunLogEntry> pendingLogEntries; // of the run not yet flushed
    QStringList pendingAttachmentPaths; // images produced by that run's tools
    std::optional<QDateTime> pendingRunStart; // the first tool output that produced images
    qint64 messageCounter = 0; // numbers every message and run id
    std::optional<ClaudeEffort> currentEffort; // of the latest turn context
    std::optional<QString> currentModelLabel;

    bool hasPendingRun() const { return !pendingLogEntries.isEmpty() || !pendingAttachmentPaths.isEmpty(); }
};

// Reads the rollout of a Codex thread: with a tail window at least the last 12 MiB, and the whole
// file when that tail holds nothing of a thread known to have messages. No context-token count and
// no separate run records: the runs are inside the messages.
ThreadMessagesLoadResult loadCodexRollout(const ClaudeThreadSummary &thread, const ThreadMessageLoadOptions &options);

// Closes the pending run, if any: a run message when it logged reasoning or commentary, else a
// plain message carrying its images. The final text is the answer that closed it (may be empty);
// the fallback time is the answer's time.
void flushCodexRun(const QString &finalText, const std::optional<QDateTime> &fallbackTime,
    const ThreadMessageLoadOptions &options, const ClaudeThreadSummary &thread, CodexLoadState &state);

// The reasoning of a payload: its "summary" texts, else its "content" texts, else its "text".
QString codexReasoningText(const QJsonObject &payload);

// What follows the last hand-off block when something does; otherwise the text unchanged.
QString stripConversationHandoff(const QString &text);

} // namespace ClaudeStorageService
