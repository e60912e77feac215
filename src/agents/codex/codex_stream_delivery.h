#pragma once

#include "agents/claude/streaming_event.h"
#include "agents/codex/codex_event.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// How a Codex run reaches the rest of the application: its CodexEvents and standard-error lines
// become the StreamingEvents of a Claude run, and one StreamingResultState per run collects what
// the run's conclusion needs.
namespace CodexCLIService {

using StreamingEvent = ClaudeCLIService::StreamingEvent;
using StreamingEventHandler = std::function<void(const StreamingEvent &event)>;

// Files larger than this get no snapshot before Codex edits them (the snapshot says so).
inline constexpr qint64 fileSnapshotByteLimit = StreamingEvent::FileEditSnapshot::byteLimit;

// The answer text, the agent message held back until it is known whether it is the answer, the
// tail of the child's standard error and whether it looked like a sign-in failure. Written from
// the run's reader threads and read by the run task after the run; every access takes the lock.
class StreamingResultState
{
public:
    static constexpr qsizetype stderrTailLength = 2000;

    // The phase an agent message started with, lower-cased ("" when it had none), by item id.
    void recordAgentMessagePhase(const QString &itemID, const std::optional<QString> &phase);
    std::optional<QString> agentMessagePhase(const QString &itemID) const;

    // Holds the trimmed text back, answering the message it replaces; blank text changes nothing.
    std::optional<QString> stageAgentMessage(const QString &text);
    std::optional<QString> takeStagedAgentMessage();

    // A run whose messages never carry a phase (the hosted route) streams them as they come: their
    // deltas go out as answer text, and a held-back message that was streamed is not forwarded
    // again as narration.
    void setStreamsUnphasedMessages(bool streams);
    bool streamsUnphasedMessages() const;
    // Notes that an unphased delta went out; staging the message it belongs to takes the note.
    void noteUnphasedDeltaStreamed();
    // Whether the held-back message was already streamed to the window.
    bool stagedAgentMessageWasStreamed() const;

    // The commands of the command items, and the items an approval is asked for, by item id: an
    // item asked about waits for the user whichever of its start and the request comes first.
    // The request answers the command when the item's start named it already.
    void recordCommandStarted(const QString &itemID, const QString &command);
    bool commandAwaitsApproval(const QString &itemID) const;
    std::optional<QString> recordApprovalAsked(const QString &itemID);

    QString assistantText() const;
    void setAssistantText(const QString &text);

    void appendStderr(const QString &line, bool authFailure);
    QString stderrTail() const;
    bool sawAuthFailure() const;

private:
    mutable QMutex m_lock;
    QString m_assistantText;
    std::optional<QString> m_stagedAgentMessage;
    bool m_streamsUnphasedMessages = false;
    bool m_unphasedDeltaStreamed = false;
    bool m_stagedAgentMessageStreamed = false;
    QHash<QString, QString> m_agentMessagePhaseByItemID;
    QHash<QString, QString> m_commandByItemID;
    QSet<QString> m_approvalAskedItemIDs;
    QString m_stderrTail;
    bool m_sawAuthFailure = false;
};

// Turns one event of the run into streaming events for `forward`. Agent messages go by phase:
// "commentary" is narration (reasoning), "final_answer" is the answer; a message without a known
// phase is held back until the next message, command, reasoning or file change shows it was
// narration, or the run ends (the run task then decides). Before a file change, the file's
// current content is forwarded as a snapshot (relative paths resolved against `projectPath`).
void deliverCodexEvent(const CodexEvent &event, const StreamingEventHandler &forward, StreamingResultState &state,
    const QString &projectPath);

// One line of the child's standard error, without its terminal colour codes: kept in the tail and
// forwarded, except codex's own warnings and its stdin notice.
void handleStderrLine(const QString &line, StreamingResultState &state, const StreamingEventHandler &forward);

// The line without terminal escape sequences (colours, cursor moves).
QString withoutTerminalEscapes(const QString &line);

// Whether a standard-error line reports a sign-in failure: "not logged in", "unauthorized",
// "authentication failed", or the HTTP status 401 (not any 401 in a time, an id or a count).
bool isAuthFailureLine(const QString &line);

// The snapshot of a file before an edit: absent content for a file that does not exist, is not a
// regular file, is not UTF-8 or is larger than fileSnapshotByteLimit (marked too large).
StreamingEvent::FileEditSnapshot fileSnapshot(const QString &path);

} // namespace CodexCLIService
