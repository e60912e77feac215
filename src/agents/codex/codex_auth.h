#pragma once

#include "agents/cli/agent_cli_error.h"
#include "agents/codex/codex_cli_location.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>
#include <variant>

// Whether `codex` is installed and signed in, and its interactive login. The application never
// handles Codex credentials itself: it asks the CLI.
namespace CodexCLIService {

inline constexpr std::chrono::milliseconds loginStatusTimeLimit{ 8000 };

// The Codex sign-in state.
struct ConnectionStatus {
    // An executable was found but `codex login status` did not succeed; the message says why.
    struct SignedOut {
        QString binaryPath;
        QString message;
        bool operator==(const SignedOut &) const = default;
    };
    // The CLI reports a sign-in; the description names its kind.
    struct Connected {
        QString binaryPath;
        QString authDescription;
        bool operator==(const Connected &) const = default;
    };
    // No working `codex` was found.
    struct BinaryMissing {
        bool operator==(const BinaryMissing &) const = default;
    };

    std::variant<SignedOut, Connected, BinaryMissing> value;
    bool operator==(const ConnectionStatus &) const = default;
};

// What a command printed on both pipes, with its exit status; -1 and a sentence when it could not
// start or did not end within its time.
struct CommandOutput {
    qint32 exitStatus = 0;
    QString output;
    bool operator==(const CommandOutput &) const = default;
};

// Asks `codex login status`, up to loginStatusTimeLimit. Never fails; blocks the calling thread.
ConnectionStatus loginStatus();
ConnectionStatus loginStatus(const LocationContext &context);

// Runs `path` with the arguments and exactly the given environment, standard input /dev/null,
// both output pipes collected; past the limit the child is terminated ("Codex CLI did not respond.").
CommandOutput runCommand(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment,
    std::chrono::milliseconds timeLimit);

// The connection line shown to the user.
QString connectionDetailText(const ConnectionStatus &status);
// The connection line of a CLI without its binary, and of one signed out with the CLI's own words
// (left out where they only say again that it is not signed in).
QString binaryMissingDetailText();
QString signedOutDetailText(const QString &message);

// Opens the user's terminal emulator running `codex login`, with CODEX_HOME set to `codexHome` when
// one is given. Returns once the terminal has started; the login's outcome shows in later status
// checks.
std::expected<void, AgentCLIError> openLoginInTerminal(const std::optional<QString> &codexHome);
std::expected<void, AgentCLIError> openLoginInTerminal(
    const std::optional<QString> &codexHome, const LocationContext &context);

// What the terminal runs for the login.
QStringList codexLoginCommand(const QString &executable, const std::optional<QString> &codexHome);

} // namespace CodexCLIService
