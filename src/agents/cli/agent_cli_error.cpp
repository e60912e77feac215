#include "agents/cli/agent_cli_error.h"

using namespace Qt::StringLiterals;

namespace {

struct Sentences {
    QLatin1StringView notLoggedIn; // followed by a blank line and the detail
    QLatin1StringView commandFailed;
    QLatin1StringView binaryNotFound;
};

const Sentences &sentences(AgentCLI cli)
{
    static const Sentences claude{ "Claude CLI is not authenticated. Run `claude auth login` in Claude CLI."_L1,
        "Claude CLI command failed."_L1,
        "Claude CLI binary not found. Expected `claude` in PATH or ~/.local/bin/claude."_L1 };
    static const Sentences codex{ "Codex is not authenticated. Run `codex login` in Terminal."_L1,
        "Codex command failed."_L1,
        "Codex CLI binary not found. Install Codex and ensure `codex` works in Terminal."_L1 };
    return cli == AgentCLI::Codex ? codex : claude;
}

} // namespace

QString userMessage(const AgentCLIError &error)
{
    const Sentences &said = sentences(error.cli);
    switch (error.kind) {
    case AgentCLIError::Kind::NotLoggedIn:
        return said.notLoggedIn + "\n\n"_L1 + error.detail;
    case AgentCLIError::Kind::CommandFailed:
        return error.detail.isEmpty() ? QString(said.commandFailed) : error.detail;
    case AgentCLIError::Kind::BinaryNotFound:
        return said.binaryNotFound;
    }
    return {};
}
