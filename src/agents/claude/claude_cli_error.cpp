#include "agents/claude/claude_cli_error.h"

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

QString userMessage(const ErrorType &error)
{
    switch (error.kind) {
    case ErrorType::Kind::NotLoggedIn:
        return u"Claude CLI is not authenticated. Run `claude auth login` in Claude CLI.\n\n"_s + error.detail;
    case ErrorType::Kind::CommandFailed:
        return error.detail.isEmpty() ? u"Claude CLI command failed."_s : error.detail;
    case ErrorType::Kind::BinaryNotFound:
        return u"Claude CLI binary not found. Expected `claude` in PATH or ~/.local/bin/claude."_s;
    }
    return {};
}

} // namespace ClaudeCLIService
