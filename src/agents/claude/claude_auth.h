#pragma once

#include "agents/claude/claude_cli_location.h"
#include "agents/claude/claude_one_shot.h"
#include "agents/cli/agent_cli_error.h"
#include "model/claude_auth_state.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <expected>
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

// The CLI's answer, with a credential in the environment counting as signed in when the CLI says
// no or cannot tell, and an account entry in the account file (the active extra account's own when
// one is active) only when the CLI cannot tell: its plain "not logged in" wins over that entry.
// Reads everything afresh on every call; blocks while the status command runs. The context supplies
// the search for `claude`, the environment whose credentials count, and the home folder of the
// account file (its HOME, else its home folder).
AuthCheckResult checkClaudeAuthentication();
AuthCheckResult checkClaudeAuthentication(const LocationContext &context);

// Whether ANTHROPIC_API_KEY, ANTHROPIC_AUTH_TOKEN or CLAUDE_CODE_OAUTH_TOKEN holds a non-blank value.
bool hasCredentialEnvironment(const QProcessEnvironment &environment);

// Whether <home>/.claude.json names a signed-in account ("oauthAccount" with a non-blank
// "accountUuid"), an "authToken" or an "apiKey". Only presence is tested; no value is read out.
bool accountFileHasCredentials(const QString &homeDirectory);

// Signs the CLI out with `claude auth logout`. An answer saying the user was not signed in counts
// as success. Blocks up to logoutTimeLimit.
std::expected<void, AgentCLIError> logout();
std::expected<void, AgentCLIError> logout(const LocationContext &context);

// Opens the user's terminal emulator running `claude auth login`, with CLAUDE_CONFIG_DIR set to
// `configurationDirectory` when one is given (even an empty one), after a line telling the user to
// come back when done. Returns once the terminal has started; the login's outcome shows in later
// sign-in checks. The context gives the search for `claude` and the terminal's environment.
std::expected<void, AgentCLIError> openClaudeLoginInTerminal(const std::optional<QString> &configurationDirectory);
std::expected<void, AgentCLIError> openClaudeLoginInTerminal(
    const std::optional<QString> &configurationDirectory, const LocationContext &context);

// What the terminal runs: a fixed shell script that prints the line, sets the folder and runs
// `claude auth login`, given the line, the folder and the executable as its own arguments, so that
// no path ever becomes shell text.
QStringList claudeLoginCommand(const QString &executable, const std::optional<QString> &configurationDirectory);

} // namespace ClaudeCLIService
