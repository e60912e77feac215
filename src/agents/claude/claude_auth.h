#pragma once

#include "agents/claude/claude_cli_location.h"
#include "agents/claude/claude_one_shot.h"
#include "model/claude_auth_state.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <variant>

// Whether the Claude Code CLI is installed and signed in, and its logout and interactive login.
namespace ClaudeCLIService {

// The answer of a sign-in check, in the states the window's start-up gate shows.
using AuthCheckResult = std::variant<ClaudeAuth::Unauthenticated, ClaudeAuth::BinaryMissing, ClaudeAuth::Authenticated>;

// "Install Claude Code CLI and ensure `claude` is available in PATH."
QString binaryMissingMessage();

// What `claude auth status` says: signed in, signed out with the sentence to show, or nothing when
// its answer settles neither (a CLI too old for the command, a launch failure, the time limit, a
// failure without output). A "loggedIn" boolean in its JSON answer is trusted whatever the exit
// status. Blocks the calling thread up to `timeLimit`.
std::optional<AuthCheckResult> queryAuthStatus(
    const QString &executable, std::chrono::milliseconds timeLimit = authStatusTimeLimit);

// The CLI's answer, with credentials found elsewhere (environment, account file) counting as signed
// in when the CLI says no or cannot tell. Reads everything afresh on every call; blocks while the
// status command runs. The context supplies the search for `claude`, the environment whose
// credentials count, and the home folder of the account file (its HOME, else its home folder).
AuthCheckResult checkClaudeAuthentication();
AuthCheckResult checkClaudeAuthentication(const LocationContext &context);

// Whether ANTHROPIC_API_KEY, ANTHROPIC_AUTH_TOKEN or CLAUDE_CODE_OAUTH_TOKEN holds a non-blank value.
bool hasCredentialEnvironment(const QProcessEnvironment &environment);

// Whether <home>/.claude.json names a signed-in account ("oauthAccount" with a non-blank
// "accountUuid"), an "authToken" or an "apiKey". Only presence is tested; no value is read out.
bool accountFileHasCredentials(const QString &homeDirectory);

// Whether the CLI's output says it does not know the subcommand or an option.
bool isUnknownSubcommandOutput(const QString &output);

} // namespace ClaudeCLIService
