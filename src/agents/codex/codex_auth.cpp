#include "agents/codex/codex_auth.h"

#include "agents/codex/codex_provider_config.h"
#include "agents/codex/detail/codex_logging.h"
#include "platform/child_process.h"
#include "platform/terminal_launcher.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

CommandOutput runCommand(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment,
    std::chrono::milliseconds timeLimit)
{
    // Both pipes into one text, in about the order the lines came.
    QMutex lock;
    QStringList lines;
    const auto collect = [&](QByteArrayView line) {
        const QMutexLocker locker(&lock);
        lines.append(QString::fromUtf8(line));
    };
    ChildProcess child({ path, arguments, environment, {}, {}, timeLimit }, collect, collect);
    if (const auto started = child.start(); !started)
        return { -1, userMessage(started.error()) };
    const ChildExit exit = child.waitForFinished();
    if (exit.timedOut)
        return { -1, u"Codex CLI did not respond."_s };
    return { exit.endedBySignal ? 128 + exit.status : exit.status, lines.join(u'\n') };
}

ConnectionStatus loginStatus(const LocationContext &context)
{
    const std::optional<QString> executable = resolveBinaryPath(context);
    if (!executable)
        return { ConnectionStatus::BinaryMissing{} };
    const QProcessEnvironment environment = childEnvironment(*executable, {}, context);
    const CommandOutput result
        = runCommand(*executable, { u"login"_s, u"status"_s }, environment, loginStatusTimeLimit);
    const QString output = result.output.trimmed();
    if (result.exitStatus != 0) {
        qCInfo(lcCodexCLI) << "codex login status exited with" << result.exitStatus;
        // A provider of config.toml with its key in the environment needs no login: the CLI runs
        // with it as it is.
        QString codexHome = environment.value(u"CODEX_HOME"_s).trimmed();
        if (codexHome.isEmpty())
            codexHome = codexHomeDirectory(context);
        QFile config(codexHome + u"/config.toml"_s);
        if (config.open(QIODevice::ReadOnly)) {
            const std::optional<CodexProviderConfig::ActiveProvider> provider
                = CodexProviderConfig::activeProvider(QString::fromUtf8(config.read(1024 * 1024)));
            if (provider && CodexProviderConfig::runsWithoutLogin(*provider, environment))
                return { ConnectionStatus::Connected{
                    *executable, CodexProviderConfig::connectionDescription(*provider) } };
        }
        return { ConnectionStatus::SignedOut{
            *executable, output.isEmpty() ? u"Run `codex login` to continue."_s : output } };
    }
    const QString lower = output.toLower();
    QString description = u"Connected to Codex"_s;
    if (lower.contains("chatgpt"_L1))
        description = u"Connected with ChatGPT"_s;
    else if (lower.contains("api key"_L1) || lower.contains("api-key"_L1))
        description = u"Connected with API key"_s;
    else if (lower.contains("access token"_L1))
        description = u"Connected with Codex access token"_s;
    return { ConnectionStatus::Connected{ *executable, description } };
}

ConnectionStatus loginStatus()
{
    return loginStatus(LocationContext::current());
}

QString binaryMissingDetailText()
{
    return u"Codex CLI was not found. Install it, or install the ChatGPT app, then refresh."_s;
}

QString signedOutDetailText(const QString &message)
{
    const QString signedOut = u"Codex CLI is installed but not signed in."_s;
    QString said = message.trimmed().toLower();
    if (said.endsWith(u'.'))
        said.chop(1);
    if (said.isEmpty() || said == "not logged in"_L1 || said == "not signed in"_L1)
        return signedOut;
    return signedOut + u' ' + message;
}

QString connectionDetailText(const ConnectionStatus &status)
{
    if (const auto *signedOut = std::get_if<ConnectionStatus::SignedOut>(&status.value))
        return signedOutDetailText(signedOut->message);
    if (const auto *connected = std::get_if<ConnectionStatus::Connected>(&status.value))
        return connected->authDescription + u". GPT models are available in the composer."_s;
    return binaryMissingDetailText();
}

QStringList codexLoginCommand(const QString &executable, const std::optional<QString> &codexHome)
{
    std::optional<std::pair<QString, QString>> variable;
    if (codexHome)
        variable = std::pair{ u"CODEX_HOME"_s, *codexHome };
    return TerminalLauncher::loginSessionCommand(
        u"Starting Codex login flow. Return to Corvane when done."_s, variable, { executable, u"login"_s });
}

std::expected<void, AgentCLIError> openLoginInTerminal(
    const std::optional<QString> &codexHome, const LocationContext &context)
{
    const std::optional<QString> executable = resolveBinaryPath(context);
    if (!executable)
        return std::unexpected(AgentCLIError::binaryNotFound(AgentCLI::Codex));
    const auto opened = TerminalLauncher::openInTerminal(codexLoginCommand(*executable, codexHome),
        AgentCLIEnvironment::terminalEnvironment(*executable, context), context.homeDirectory);
    if (!opened) {
        return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Codex,
            u"Failed to open a terminal for the Codex login. "_s + TerminalLauncher::userMessage(opened.error())));
    }
    return {};
}

std::expected<void, AgentCLIError> openLoginInTerminal(const std::optional<QString> &codexHome)
{
    return openLoginInTerminal(codexHome, LocationContext::current());
}

} // namespace CodexCLIService
