#include "accounts/tools/cli_tool_update_probe.h"

#include "agents/claude/claude_cli_location.h"
#include "agents/cli/agent_cli_environment.h"
#include "agents/codex/codex_cli_location.h"
#include "platform/child_process.h"
#include "platform/preferences.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace CLIToolUpdateProbe {

namespace {

// Both pipes' lines in the order they arrive, from the two reader threads.
class OutputCollector
{
public:
    void append(QByteArrayView line)
    {
        const QMutexLocker locker(&m_lock);
        m_data.append(line);
        m_data.append('\n');
    }
    // Decoded as UTF-8, a bad sequence read as U+FFFD; without the last line's line feed.
    QString string() const
    {
        const QMutexLocker locker(&m_lock);
        QString text = QString::fromUtf8(m_data);
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text;
    }

private:
    mutable QMutex m_lock;
    QByteArray m_data;
};

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString directoryOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? u"/"_s : path.left(slash);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare("localhost"_L1, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

Context Context::current()
{
    return {
        .locate = [](CLITool tool) -> std::optional<QString> {
            return tool == CLITool::Codex ? CodexCLIService::resolveBinaryPath()
                                          : ClaudeCLIService::locateClaudeExecutable();
        },
        .environment = QProcessEnvironment::systemEnvironment(),
        .homeDirectory = QDir::homePath(),
        .registryBaseAddress = configuredRegistryAddress(),
        .applicationOpener = u"xdg-open"_s,
    };
}

std::optional<QString> extractVersion(QStringView text)
{
    static const QRegularExpression pattern(uR"(\d+\.\d+\.\d+)"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

std::optional<QString> extractVersion(const QString &text)
{
    return extractVersion(QStringView(text));
}

QList<int> versionComponents(const QString &version)
{
    const QString core = extractVersion(version).value_or(version);
    QList<int> components;
    for (const QStringView piece : QStringView(core).split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = piece.toInt(&ok);
        components.append(ok ? value : 0);
    }
    return components;
}

bool isNewer(const QString &a, const QString &b)
{
    const QList<int> left = versionComponents(a);
    const QList<int> right = versionComponents(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int x = i < left.size() ? left[i] : 0;
        const int y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

QProcessEnvironment childEnvironment(const QStringList &extraPath, const QProcessEnvironment &application)
{
    QProcessEnvironment environment = application;
    const QString applicationPath = application.value(u"PATH"_s);
    QStringList path = extraPath;
    path.append(applicationPath.isEmpty() ? u"/usr/bin:/bin:/usr/sbin:/sbin"_s : applicationPath);
    path.append(u"/opt/homebrew/bin"_s);
    path.append(u"/usr/local/bin"_s);
    environment.insert(u"PATH"_s, path.join(u':'));
    environment.insert(u"NO_COLOR"_s, u"1"_s);
    environment.insert(u"CI"_s, u"1"_s);
    environment.insert(u"HOMEBREW_NO_ENV_HINTS"_s, u"1"_s);
    return environment;
}

namespace {

RunResult runWithEnvironment(const QString &executable, const QStringList &arguments,
    const QProcessEnvironment &environment, std::chrono::milliseconds limit, const Context &context)
{
    auto output = std::make_shared<OutputCollector>();
    const auto collect = [output](QByteArrayView line) { output->append(line); };
    ChildProcess child({ .program = executable,
                           .arguments = arguments,
                           .environment = environment,
                           .workingDirectory = context.homeDirectory,
                           .standardInput = std::nullopt,
                           .timeLimit = limit,
                           .interactiveInput = false },
        collect, collect);
    if (const auto started = child.start(); !started)
        return { false, userMessage(started.error()) };
    const ChildExit exit = child.waitForFinished();
    if (exit.timedOut)
        return { false, output->string() + u"\nTimed out"_s };
    return { exit.succeeded(), output->string() };
}

// The located executable and the version its "--version" names, asked as the runners start the CLI
// (so a launcher script finds the node beside it).
std::optional<std::pair<QString, QString>> installedTool(CLITool tool, const Context &context)
{
    const std::optional<QString> path = context.locate(tool);
    if (!path)
        return std::nullopt;
    const QProcessEnvironment environment
        = AgentCLIEnvironment::childEnvironment(*path, {}, {}, { context.homeDirectory, context.environment });
    const RunResult result = runWithEnvironment(*path, { u"--version"_s }, environment, context.versionLimit, context);
    if (!result.succeeded)
        return std::nullopt;
    const std::optional<QString> version = extractVersion(result.output);
    if (!version)
        return std::nullopt;
    return std::pair{ *path, *version };
}

} // namespace

RunResult run(const QString &executable, const QStringList &arguments, const QStringList &extraPath,
    std::chrono::milliseconds limit, const Context &context)
{
    return runWithEnvironment(executable, arguments, childEnvironment(extraPath, context.environment), limit, context);
}

std::optional<QString> installedVersion(CLITool tool, const Context &context)
{
    const auto installed = installedTool(tool, context);
    return installed ? std::optional(installed->second) : std::nullopt;
}

std::optional<Status> status(CLITool tool, const Context &context)
{
    const auto installed = installedTool(tool, context);
    if (!installed)
        return std::nullopt;
    const std::optional<QString> latest = fetchLatestVersion(npmPackage(tool), context.registryBaseAddress);
    if (!latest)
        return std::nullopt;
    return Status{ installed->second, *latest, installMethod(tool, installed->first) };
}

RunResult runInstall(const CLIToolInstallMethod &method, const Context &context)
{
    const CLIToolInstallMethod::Command *command = method.command();
    if (!command)
        return { false, u"Nothing to run"_s };
    return run(command->executable, command->arguments, command->extraPath, context.installLimit, context);
}

QString configuredRegistryAddress()
{
    const QString stored = Preferences::instance().value(Preferences::cliToolsRegistryAddress);
    return stored.trimmed().isEmpty() ? QString(defaultRegistryAddress) : stored.trimmed();
}

std::optional<QUrl> latestVersionUrl(const QString &registryBaseAddress, const QString &package)
{
    QString base = registryBaseAddress;
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + u'/' + package + u"/latest"_s, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https"_L1 || (scheme == "http"_L1 && isLoopbackHost(url.host())))
        return url;
    return std::nullopt;
}

std::optional<QString> parseLatestVersion(int httpStatus, QByteArrayView body)
{
    if (httpStatus != 200 || body.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue version = document.object().value("version"_L1);
    if (!version.isString())
        return std::nullopt;
    return extractVersion(version.toString());
}

std::optional<QString> fetchLatestVersion(const QString &package, const QString &registryBaseAddress)
{
    const std::optional<QUrl> url = latestVersionUrl(registryBaseAddress, package);
    if (!url)
        return std::nullopt;
    QNetworkRequest request(*url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(15'000);

    QNetworkAccessManager network;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QNetworkReply *reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(registryTimeLimit);
    loop.exec();

    std::optional<QString> version;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
        version
            = parseLatestVersion(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
    else if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    return version;
}

std::optional<QString> homebrewExecutable()
{
    for (const QString &candidate :
        { u"/opt/homebrew/bin/brew"_s, u"/usr/local/bin/brew"_s, u"/home/linuxbrew/.linuxbrew/bin/brew"_s }) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

CLIToolInstallMethod installMethod(CLITool tool, const QString &locatedPath)
{
    return installMethod(tool, locatedPath, homebrewExecutable());
}

CLIToolInstallMethod installMethod(CLITool tool, const QString &locatedPath, const std::optional<QString> &brew)
{
    const QString canonical = QFileInfo(locatedPath).canonicalFilePath();
    const QString resolved = canonical.isEmpty() ? locatedPath : canonical;

    if (const qsizetype app = resolved.indexOf(".app/"_L1); app >= 0)
        return { CLIToolInstallMethod::BundledInApp{ resolved.left(app) + u".app"_s } };

    const QString name = homebrewName(tool);
    const bool inCask = resolved.contains(u"/Caskroom/"_s + name + u'/');
    if ((inCask || resolved.contains(u"/Cellar/"_s + name + u'/')) && brew) {
        const QStringList arguments
            = inCask ? QStringList{ u"upgrade"_s, u"--cask"_s, name } : QStringList{ u"upgrade"_s, name };
        return { CLIToolInstallMethod::Command{ *brew, arguments, { directoryOf(*brew) } } };
    }

    if (const qsizetype modules = resolved.indexOf("/lib/node_modules/"_L1); modules >= 0) {
        const QString bin = resolved.left(modules) + u"/bin"_s;
        const QString npm = bin + u"/npm"_s;
        if (tool == CLITool::Codex && isExecutableFile(npm))
            return { CLIToolInstallMethod::Command{
                npm, { u"install"_s, u"-g"_s, npmPackage(tool) + u"@latest"_s }, { bin } } };
        return { CLIToolInstallMethod::Command{ locatedPath, { u"update"_s }, { bin, directoryOf(locatedPath) } } };
    }
    return { CLIToolInstallMethod::Command{ locatedPath, { u"update"_s }, { directoryOf(locatedPath) } } };
}

} // namespace CLIToolUpdateProbe
