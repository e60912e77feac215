#pragma once

#include "platform/child_process.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <expected>
#include <optional>

namespace ClaudeCLIService {

class AttemptCapture;

using LineHandler = ChildProcess::LineHandler;

struct ClaudeProcessOptions {
    // Written to the child's standard input, which is then closed; absent: /dev/null.
    std::optional<QByteArray> standardInput;
    // One-shot commands set one; a streaming run has none and lasts until the child ends or is stopped.
    std::optional<std::chrono::milliseconds> timeLimit;
};

// Runs one `claude` child to its end: the environment of childProcessEnvironment() plus
// CLAUDE_CODE_PRINT_BG_WAIT_CEILING_MS (two hours, unless already set), the child registered under
// `runID` so that terminateProcess() can stop it, every standard-output and standard-error line
// handed to its handler on the reader threads. Blocks the calling thread (a thread of the run's
// own, never the shared pool) until the child has exited and every handler call has returned.
// A working folder that is not an existing folder leaves the application's own.
std::expected<ChildExit, ChildProcessError> runClaudeProcess(const QString &executable, const QStringList &arguments,
    const std::optional<QString> &workingDirectory, const QHash<QString, QString> &environmentOverrides,
    const QUuid &runID, const LineHandler &onStandardOutput, const LineHandler &onStandardError,
    const ClaudeProcessOptions &options = {});

// Removes the child registered under `runID` and asks its process group to end (SIGTERM, then
// SIGKILL when it does not). The runner of that child still drains its output and returns as
// usual. While a RunStopScope of the id is open, the stop is also kept for the run's later
// attempts. Otherwise an unknown id does nothing. Any thread.
void terminateProcess(const QUuid &runID);

// Holds the stops of one run for as long as the run lasts. A run of several attempts (flag retries,
// a fresh session) has moments when no child of it is registered: probes before the first attempt,
// the gap between two attempts. A stop that comes then is kept here, and the run's next
// runClaudeProcess() starts nothing and reports its exit as stopped.
class RunStopScope
{
public:
    explicit RunStopScope(const QUuid &runID);
    ~RunStopScope();
    RunStopScope(const RunStopScope &) = delete;
    RunStopScope &operator=(const RunStopScope &) = delete;

private:
    QUuid m_runID;
};

// Whether a child is registered under `runID`.
bool isProcessRunning(const QUuid &runID);

// The exit status an attempt is judged by: the child's own, except that an attempt whose last
// result line reported an error never counts as a success, even when the CLI exited with 0.
qint32 judgedExitStatus(qint32 exitStatus, bool reportedError);
qint32 judgedExitStatus(qint32 exitStatus, const AttemptCapture &capture);

} // namespace ClaudeCLIService
