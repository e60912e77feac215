#include "agents/computeruse/computer_use_bridge.h"

#include "platform/app_paths.h"
#include "platform/child_process.h"
#include "platform/preferences.h"
#include "platform/store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace ComputerUseBridge {

namespace {

const QString serverScriptName = u"corvane_computer_use_mcp.py"_s;
constexpr QFileDevice::Permissions executableMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

QByteArray buildServerScript()
{
    QFile resource(u":/Corvane/ComputerUse/corvane_computer_use_mcp.py"_s);
    if (!resource.open(QIODevice::ReadOnly))
        qFatal("The computer-use server script is missing from the build.");
    QByteArray script = resource.readAll();
    script.replace("__SERVER_VERSION__", CORVANE_COMPUTER_USE_SERVER_VERSION);
    return script;
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The script answers within its helper's 30 seconds; a margin for python's start.
constexpr std::chrono::milliseconds permissionRunTime{ 45'000 };

struct PermissionRun {
    bool started = false;
    int exitStatus = -1;
    QByteArray output;
};

PermissionRun runPermissionMode(const ServerLaunch &launch, bool prompt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = launch.env.cbegin(); it != launch.env.cend(); ++it)
        environment.insert(it.key(), it.value());
    ChildProcessCommand command{ launch.command,
        launch.args + QStringList{ prompt ? u"--prompt-permissions"_s : u"--check-permissions"_s }, environment,
        launch.cwd.value_or(QString()) };
    command.timeLimit = permissionRunTime;
    command.output = ChildOutput::Bytes;
    PermissionRun run;
    ChildProcess process(
        std::move(command), [&run](QByteArrayView bytes) { run.output += bytes; }, [](QByteArrayView) {});
    if (!process.start())
        return run;
    run.started = true;
    const ChildExit exit = process.waitForFinished();
    if (exit.timedOut) {
        run.output.clear();
        return run;
    }
    run.exitStatus = exit.endedBySignal ? -1 : exit.status;
    return run;
}

} // namespace

bool isEnabled()
{
    return Preferences::instance().value(Preferences::computerUseEnabled);
}

void recordAccessConsent()
{
    Preferences::instance().set(Preferences::computerUseAccessConsent, true);
}

QString runtimeDirectory()
{
    return QDir::homePath() + u"/.corvane/computer-use/runtime"_s;
}

const QByteArray &serverScript()
{
    static const QByteArray script = buildServerScript();
    return script;
}

std::optional<QString> installServerScript()
{
    const QString folder = runtimeDirectory();
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString path = folder + u'/' + serverScriptName;
    const QByteArray &script = serverScript();
    QFile current(path);
    const bool same
        = current.open(QIODevice::ReadOnly) && current.size() == script.size() && current.readAll() == script;
    current.close();
    if (!same && !StoreFile::write(path, script))
        return std::nullopt;
    if (!QFile::setPermissions(path, executableMode))
        return std::nullopt;
    return path;
}

std::optional<QString> pythonExecutablePath()
{
    for (const QString &candidate : { u"/usr/bin/python3"_s, u"/usr/local/bin/python3"_s }) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    const QString onPath = QStandardPaths::findExecutable(u"python3"_s);
    if (!onPath.isEmpty())
        return onPath;
    return std::nullopt;
}

std::optional<ServerLaunch> serverLaunch()
{
    const auto script = installServerScript();
    if (!script)
        return std::nullopt;
    const auto interpreter = pythonExecutablePath();
    if (!interpreter)
        return std::nullopt;
    ServerLaunch launch{ *interpreter, { *script }, runtimeDirectory(), {} };
    if (const auto executable = AppPaths::ownExecutable())
        launch.env.insert(u"CORVANE_COMPUTER_USE_HELPER_EXE"_s, *executable);
    return launch;
}

std::optional<PermissionStatus> permissionStatus(const ServerLaunch &launch, bool prompt)
{
    const PermissionRun run = runPermissionMode(launch, prompt);
    const QJsonDocument document = QJsonDocument::fromJson(run.output.trimmed());
    if (!run.started || !document.isObject())
        return std::nullopt;
    const QJsonObject report = document.object();
    return PermissionStatus{ report.value(u"accessibility"_s).toBool(false),
        report.value(u"screen_recording"_s).toBool(false) };
}

std::optional<PermissionStatus> permissionStatus(bool prompt)
{
    const auto launch = serverLaunch();
    return launch ? permissionStatus(*launch, prompt) : std::nullopt;
}

bool promptPermissions(const ServerLaunch &launch)
{
    const PermissionRun run = runPermissionMode(launch, true);
    return run.exitStatus == 0 || run.exitStatus == 2;
}

} // namespace ComputerUseBridge
