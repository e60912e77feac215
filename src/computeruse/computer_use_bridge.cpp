#include "computeruse/computer_use_bridge.h"

#include "platform/app_paths.h"
#include "platform/store_file.h"
#include "platform/user_defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

} // namespace

bool isEnabled()
{
    return UserDefaults::boolValue(enabledKey, false);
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

} // namespace ComputerUseBridge
