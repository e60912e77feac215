#pragma once

#include "agents/cli/agent_cli_error.h"
#include "agents/codex/app_server_runner.h"
#include "agents/codex/codex_stream_delivery.h"

#include <QString>

#include <expected>

namespace CodexCLIService {

class KimiModalRun;

// How a run through runWithAppServer() ends, with its last events sent through `forward`. A
// completed turn answers with its text (the held-back agent message becomes the answer). A failed
// one fails with the turn's error text, else the standard-error tail, else the exit status: on
// Codex's own provider as the sign-in failure when it reads as one; on the hosted route (`hosted`
// given) as the sign-in failure only when the endpoint refused the stored credentials.
std::expected<QString, AgentCLIError> concludeAppServerRun(const AppServerRunResult &result,
    StreamingResultState &state, const StreamingEventHandler &forward, const KimiModalRun *hosted);

} // namespace CodexCLIService
