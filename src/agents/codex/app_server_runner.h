#pragma once

#include "agents/cli/agent_cli_error.h"
#include "agents/codex/codex_event.h"
#include "agents/codex/provider_override_arguments.h"
#include "model/agent_approval_request.h"
#include "model/tool_permission_mode.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class KimiModalResponsesBridge;

// One chat turn on Codex through `codex app-server --stdio`, and the entry points through which the
// GUI thread steers, stops and answers a running turn by its run id.
namespace CodexCLIService {

// After the turn has ended the server's input is closed; a server still running after this is
// terminated (and killed when it ignores that).
inline constexpr std::chrono::milliseconds exitGraceAfterTurn{ 500 };

// What one turn sends.
struct AppServerTurn {
    QString prompt;
    // The thread to continue; absent starts a new one.
    std::optional<QString> resumeThreadID;
    QString projectPath;
    std::optional<QString> model; // sent when not empty
    std::optional<QString> effort; // sent when not empty
    ToolPermissionMode permissionMode = ToolPermissionMode::Ask;
    QUuid runID; // also the client's id of the user message

    bool operator==(const AppServerTurn &) const = default;
};

struct AppServerRunRequest {
    // The `codex` of resolveBinaryPath().
    QString executable;
    AppServerTurn turn;
    // Added to the child environment last (they win).
    QHash<QString, QString> environmentOverrides;
    // The hosted route's model provider: its overrides follow the arguments and its bearer token
    // goes into the environment. Absent: Codex's own provider.
    std::optional<AppServerProviderConfiguration> provider;

    bool operator==(const AppServerRunRequest &) const = default;
};

struct AppServerRunResult {
    // The child's exit status; 128 plus the signal's number when a signal ended it.
    qint32 exitStatus = 0;
    // A turn/completed of the run's own thread was handled.
    bool completed = false;
    // The first failure the protocol reported (an error answer, a failed or interrupted turn, ...).
    std::optional<QString> protocolError;

    bool operator==(const AppServerRunResult &) const = default;
    bool succeeded() const { return completed && !protocolError; }
};

using StderrLineHandler = std::function<void(const QString &line)>;

// Runs one turn and blocks the calling thread (a thread of the run's own) until the turn has ended
// and the child has been reaped. Starts the app server in the project folder (when it exists),
// registers the run under turn.runID for the entry points below, says initialize and lets the
// dispatcher take the handshake from there. Every protocol event reaches `onEvent` on the thread
// that reads the child's output (steering failures on the steering thread), every standard-error
// line reaches `onStderrLine` on its own reader thread. Fails only when the child cannot be started
// or does not take initialize; a failure after that is the result's protocolError.
std::expected<AppServerRunResult, AgentCLIError> runWithAppServer(
    const AppServerRunRequest &request, const CodexEventHandler &onEvent, const StderrLineHandler &onStderrLine);

// Adds the prompt (trimmed) to the running turn of the run, or queues it until the turn is known.
// False for a blank prompt, an unknown or ended run, or a request that could not be written: the
// caller keeps the instruction as a follow-up then. GUI thread (any thread).
bool steerAppServerRun(const QUuid &runID, const QString &prompt, const QString &clientUserMessageID);

// Stops the run: removes it from the live runs, declines its pending approvals, writes
// `turn/interrupt` when its turn is known and terminates its app server; stops its hosted-route
// bridge. Unknown runs: nothing.
void cancelAppServerRun(const QUuid &runID);

// Answers a pending approval of the run; nothing when the run or the approval is gone.
void respondToApproval(const QUuid &runID, const AgentApprovalRequest::RequestID &id, AgentApprovalChoice choice);

// Whether a run of this id is live (registered, not stopped, not ended).
bool isAppServerRunLive(const QUuid &runID);

// The hosted route's bridge of a run, kept while the run lasts so that cancelAppServerRun() stops it
// too. Release removes the entry when it is still this bridge and stops the bridge in any case.
void registerModalBridge(const QUuid &runID, std::shared_ptr<KimiModalResponsesBridge> bridge);
void releaseModalBridge(const QUuid &runID, const std::shared_ptr<KimiModalResponsesBridge> &bridge);

} // namespace CodexCLIService
