#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace ClaudeCLIService {

struct BackgroundTask {
    QString description;
    bool isAgent = false;
    bool operator==(const BackgroundTask &) const = default;
};

struct RunningBackgroundTasks {
    int count = 0;
    bool allAgents = true;
    bool operator==(const RunningBackgroundTasks &) const = default;
};

// What the line handlers of one attempt collect while its child runs: result and assistant text,
// error output, ids and the state of background work. One per attempt, written from the two
// reader threads at once and read after the child has ended. Every member function takes the
// lock for its own duration only.
class AttemptCapture
{
public:
    QString resultText() const;
    // Replaced by each result line of a stream-json attempt.
    void setResultText(const QString &text);
    // A line of a text-mode attempt, appended after a line feed.
    void appendResultText(const QString &text);

    QString assistantText() const;
    void appendAssistantText(const QString &delta);
    void setAssistantText(const QString &snapshot);

    // The top-level message being streamed: begun at its message_start, complete once a
    // message_delta gives its stop reason.
    void beginTopLevelMessage();
    // An API retry: when the message being streamed had begun and is not complete, the request that
    // streamed it broke off and the CLI asks again. The text its deltas gave is taken off the end of
    // the assistant text and returned; none when there is nothing to take back.
    std::optional<QString> takeBrokenMessageText();
    // A text block began (its content_block_start): the next assistant delta is its first piece.
    void beginTextBlock();
    // Whether a text block began since the last call.
    bool takeTextBlockStart();

    QString errorOutput() const;
    // Trimmed; appended after a line feed unless blank.
    void appendErrorOutput(const QString &text);

    // The reason given by the latest result line when it reported an error (`is_error`), absent
    // when the latest result line was a success. The CLI may still exit 0 after such a result,
    // so the exit status alone cannot tell a failed attempt from a finished one.
    std::optional<QString> errorResultReason() const;
    void setErrorResultReason(std::optional<QString> reason);

    std::optional<QString> sessionID() const;
    // False when the id is the one already stored.
    bool updateSessionID(const QString &id);
    std::optional<QString> assistantMessageID() const;
    bool updateAssistantMessageID(const QString &id);

    bool sawBackgroundTask() const;
    void registerBackgroundTask(const QString &taskID, const std::optional<QString> &description, bool isAgent);
    void finishBackgroundTask(const QString &taskID);
    // Also marks background work as seen when the count is above 0.
    void setRunningBackgroundTasks(RunningBackgroundTasks tasks);
    // Also completes the message being streamed when there is a reason.
    void setLastTopLevelStopReason(std::optional<QString> reason);
    // At the end of a top-level message: when it stopped with "end_turn", the turn has ended and
    // the running background tasks are returned when there are any.
    std::optional<RunningBackgroundTasks> noteTopLevelMessageStop();
    // At the start of a top-level message: after an ended turn, the tasks that finished since
    // (possibly none), which are then forgotten.
    std::optional<QList<BackgroundTask>> takeFinishedBackgroundTasksIfTurnEnded();

    // Whether the run's permission checks ask the user (through the application) before a command.
    bool asksApproval() const;
    void setAsksApproval(bool asks);
    // Shell commands asked for and not yet answered by their tool result, by tool use id.
    void rememberPendingCommand(const QString &toolUseID, const QString &command);
    std::optional<QString> takePendingCommand(const QString &toolUseID);

private:
    mutable QMutex m_lock;
    bool m_asksApproval = false;
    QHash<QString, QString> m_pendingCommands;
    QString m_resultText;
    QString m_assistantText;
    QString m_messageText; // the deltas of the top-level message being streamed
    bool m_messageOpen = false;
    bool m_textBlockStarting = false;
    QString m_errorOutput;
    std::optional<QString> m_errorResultReason;
    std::optional<QString> m_sessionID;
    std::optional<QString> m_assistantMessageID;
    bool m_sawBackgroundTask = false;
    RunningBackgroundTasks m_runningBackgroundTasks;
    QHash<QString, BackgroundTask> m_backgroundTasks;
    QList<BackgroundTask> m_finishedBackgroundTasks;
    std::optional<QString> m_lastTopLevelStopReason;
    bool m_topLevelTurnEnded = false;
};

} // namespace ClaudeCLIService
