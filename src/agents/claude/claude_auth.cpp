#include "agents/claude/claude_auth.h"

#include "agents/claude/claude_one_shot.h"
#include "agents/claude/detail/claude_failure_text.h"
#include "agents/claude/detail/claude_logging.h"
#include "agents/cli/provider_account_environment.h"
#include "json/json_access.h"
#include "platform/terminal_launcher.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

namespace {

// The "loggedIn" boolean of a JSON object answer; absent for anything else.
std::optional<bool> loggedInMember(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue loggedIn = document.object().value("loggedIn"_L1);
    if (!loggedIn.isBool())
        return std::nullopt;
    return loggedIn.toBool();
}

QString homeFolder(const LocationContext &context)
{
    const QString home = context.environment.value(u"HOME"_s);
    return home.trimmed().isEmpty() ? context.homeDirectory : home;
}

} // namespace

QString binaryMissingMessage()
{
    return u"Install Claude Code CLI and ensure `claude` is available in PATH."_s;
}

namespace {

// What `claude auth status` said, and whether it said plainly that nobody is signed in (its JSON
// "loggedIn": false, its exit status 1 or words of a refused login), as opposed to a failure that
// settles nothing.
struct StatusAnswer {
    std::optional<AuthCheckResult> result;
    bool signedOut = false;
};

StatusAnswer askAuthStatus(const QString &executable, std::chrono::milliseconds timeLimit)
{
    const auto output = runOneShot(executable, { .arguments = { u"auth"_s, u"status"_s }, .timeLimit = timeLimit });
    if (!output || output->timedOut)
        return {};
    const QString text = output->combined();

    // The CLI has been seen to exit non-zero while its JSON says "loggedIn": true; the JSON is the
    // answer whenever there is one.
    // The JSON answer is the CLI's record (with the account's folders and methods), not words for
    // the user: a signed-out answer shows the login sentence alone.
    if (const std::optional<bool> loggedIn = loggedInMember(output->standardOutput)) {
        if (*loggedIn)
            return { ClaudeAuth::Authenticated{} };
        return { ClaudeAuth::Unauthenticated{ loginRequiredSentence() }, true };
    }
    if (output->exitStatus == 0)
        return { ClaudeAuth::Authenticated{} };

    if (isUnknownSubcommandOutput(text))
        return {};
    if (output->exitStatus == 1 || isAuthenticationFailureText(text))
        return { ClaudeAuth::Unauthenticated{ loginRequiredMessage(text) }, true };
    if (!text.isEmpty())
        return { ClaudeAuth::Unauthenticated{ u"Unable to confirm Claude CLI authentication.\n\n"_s + text } };
    return {};
}

} // namespace

std::optional<AuthCheckResult> queryAuthStatus(const QString &executable, std::chrono::milliseconds timeLimit)
{
    return askAuthStatus(executable, timeLimit).result;
}

AuthCheckResult checkClaudeAuthentication(const LocationContext &context)
{
    const std::optional<QString> executable = locateClaudeExecutable(context);
    if (!executable)
        return ClaudeAuth::BinaryMissing{ binaryMissingMessage() };

    const StatusAnswer status = askAuthStatus(*executable, authStatusTimeLimit);
    if (status.result && std::holds_alternative<ClaudeAuth::Authenticated>(*status.result))
        return *status.result;
    // A credential in the environment reaches every claude the application starts.
    if (hasCredentialEnvironment(context.environment))
        return ClaudeAuth::Authenticated{};
    // The CLI's own "not logged in" is the answer: its account file keeps the account's entry
    // after a logout or an expired login, and counting that entry would open the window on a login
    // no run can use.
    if (status.signedOut)
        return *status.result;
    // Otherwise the account file decides (the active extra account's own when one is active).
    const QString accountFileFolder
        = ProviderAccountEnvironment::shared().claudeConfigDirectory().value_or(homeFolder(context));
    if (accountFileHasCredentials(accountFileFolder))
        return ClaudeAuth::Authenticated{};
    if (status.result)
        return *status.result;
    return ClaudeAuth::Unauthenticated{ loginRequiredSentence() };
}

AuthCheckResult checkClaudeAuthentication()
{
    return checkClaudeAuthentication(LocationContext::current());
}

bool hasCredentialEnvironment(const QProcessEnvironment &environment)
{
    for (const QString &name : { u"ANTHROPIC_API_KEY"_s, u"ANTHROPIC_AUTH_TOKEN"_s, u"CLAUDE_CODE_OAUTH_TOKEN"_s }) {
        if (environment.contains(name) && !environment.value(name).trimmed().isEmpty())
            return true;
    }
    return false;
}

bool accountFileHasCredentials(const QString &homeDirectory)
{
    QFile file(homeDirectory + u"/.claude.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject account = document.object();
    if (const auto oauth = JsonAccess::object(account, "oauthAccount"_L1);
        oauth && JsonAccess::nonBlankString(*oauth, "accountUuid"_L1))
        return true;
    return JsonAccess::nonBlankString(account, "authToken"_L1) || JsonAccess::nonBlankString(account, "apiKey"_L1);
}

std::expected<void, AgentCLIError> logout(const LocationContext &context)
{
    const std::optional<QString> executable = locateClaudeExecutable(context);
    if (!executable)
        return std::unexpected(AgentCLIError::binaryNotFound(AgentCLI::Claude));
    const auto output
        = runOneShot(*executable, { .arguments = { u"auth"_s, u"logout"_s }, .timeLimit = logoutTimeLimit });
    if (!output)
        return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Claude, userMessage(output.error())));
    const QString text = output->combined();
    const QString lower = text.toLower();
    if (lower.contains("already logged out"_L1) || lower.contains("not logged in"_L1) || output->succeeded()
        || lower.contains("not authenticated"_L1))
        return {};
    qCWarning(lcClaudeCLI) << "logout failed with" << output->exitStatus;
    return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Claude, text));
}

std::expected<void, AgentCLIError> logout()
{
    return logout(LocationContext::current());
}

QStringList claudeLoginCommand(const QString &executable, const std::optional<QString> &configurationDirectory)
{
    std::optional<std::pair<QString, QString>> variable;
    if (configurationDirectory)
        variable = std::pair{ u"CLAUDE_CONFIG_DIR"_s, *configurationDirectory };
    return TerminalLauncher::loginSessionCommand(
        u"Starting Claude login flow. Return to Corvane when done."_s, variable, { executable, u"auth"_s, u"login"_s });
}

std::expected<void, AgentCLIError> openClaudeLoginInTerminal(
    const std::optional<QString> &configurationDirectory, const LocationContext &context)
{
    const std::optional<QString> executable = locateClaudeExecutable(context);
    if (!executable)
        return std::unexpected(AgentCLIError::binaryNotFound(AgentCLI::Claude));
    const auto opened = TerminalLauncher::openInTerminal(claudeLoginCommand(*executable, configurationDirectory),
        AgentCLIEnvironment::terminalEnvironment(*executable, context), homeFolder(context));
    if (!opened) {
        return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Claude,
            u"Failed to open a terminal for the Claude login. "_s + TerminalLauncher::userMessage(opened.error())));
    }
    return {};
}

std::expected<void, AgentCLIError> openClaudeLoginInTerminal(const std::optional<QString> &configurationDirectory)
{
    return openClaudeLoginInTerminal(configurationDirectory, LocationContext::current());
}

} // namespace ClaudeCLIService
