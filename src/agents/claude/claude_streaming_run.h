#pragma once

#include "agents/claude/claude_cli_location.h"
#include "agents/claude/claude_run_options.h"
#include "agents/claude/detail/stream_json_parser.h"
#include "agents/cli/agent_cli_error.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>

namespace ClaudeCLIService {

// One chat message to run through `claude`.
struct StreamingRunRequest {
    // Written to the child's standard input as is: an argument would be read as an option when it
    // starts with "-", and could not be longer than the system's limit for one argument.
    QString prompt;
    std::optional<QString> sessionID; // continued with "--resume" when given
    QString projectPath; // the child's working folder when it exists
    // Model, effort, permission mode and computer use of every attempt. The appended system prompt
    // goes only to attempts whose permission prompts cannot go through the bridge, the bridge
    // session only to those whose prompts do.
    RunOptionInputs options;
    QHash<QString, QString> environmentOverrides;
    // The child is registered under it, so terminateProcess(runID) stops the run.
    QUuid runID = QUuid::createUuid();

    bool operator==(const StreamingRunRequest &) const = default;
};

// What one attempt left behind.
struct AttemptResult {
    qint32 exitStatus = 0; // the child's own
    // The last result line reported an error: the attempt failed whatever the exit status.
    bool reportedError = false;
    // The attempt ended because the run was stopped (terminateProcess).
    bool stopped = false;
    // A signal ended the child (exitStatus is its number) without the run being stopped: a crash,
    // the out-of-memory killer.
    bool endedBySignal = false;
    QString text; // the result text, else the trimmed assistant text, else the result text as is
    // The text is the CLI's own result rather than the answer it had streamed so far.
    bool textIsResult = false;
    QString errorOutput;
    std::optional<QString> sessionID;

    // The CLI finished the attempt: exit status 0 and no error result.
    bool succeeded() const { return exitStatus == 0 && !reportedError; }

    bool operator==(const AttemptResult &) const = default;
};

// Runs one message through the located `claude` and blocks until the run has ended (call it on a
// thread of the run's own): chooses how permission prompts reach the application (the bridge, or
// the appended system prompt), starts the attempts, retries without the flags the installed CLI
// rejects (partial messages, then stream-json output, then the bridge), starts a fresh session
// when a resumed one fails on an invalid thinking signature, and classifies the last attempt.
// Every event reaches `onEvent`, from this thread and from the child's two reader threads at once.
// Returns the final text; an error comes after a `failed` event with the same reason, except when
// `claude` is missing or, once the prompts go through the appended system prompt, the child
// cannot be started or its configuration file cannot be written.
std::expected<QString, AgentCLIError> sendMessageStreaming(
    const StreamingRunRequest &request, const EventHandler &onEvent);
// The same with `claude` looked for as `context` says.
std::expected<QString, AgentCLIError> sendMessageStreaming(
    const StreamingRunRequest &request, const EventHandler &onEvent, const LocationContext &context);

// Stops the run started with this id: its child's process group is terminated (SIGTERM, SIGKILL
// after a short grace), and a stop that comes between two attempts keeps the next one from
// starting. sendMessageStreaming then returns as usual. Any thread; an unknown id does nothing.
void stopStreamingRun(const QUuid &runID);

// The arguments every attempt starts with, for its output: print mode, the output format and, for
// stream-json with partial messages, that flag; the prompt is no argument (it goes on standard input).
QStringList attemptArguments(StreamOutputMode mode);

// a, a line feed and b when both are non-empty; otherwise the one that is.
QString combinedFailureText(const QString &a, const QString &b);

// The command line as shown in the run log: the executable and every argument in single quotes,
// a quote inside written '\'' , joined by blanks.
QString commandDisplayText(const QString &executable, const QStringList &arguments);

} // namespace ClaudeCLIService
