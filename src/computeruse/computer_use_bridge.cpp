#include "computeruse/computer_use_bridge.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ComputerUseBridge {

namespace {

const QString serverScriptName = u"corvane_computer_use_mcp.py"_s;

} // namespace

std::optional<QString> python3Interpreter()
{
    for (const QString &candidate :
        { u"/usr/bin/python3"_s, u"/opt/homebrew/bin/python3"_s, u"/usr/local/bin/python3"_s }) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    return std::nullopt;
}

QString runtimeDirectory()
{
    return QDir::homePath() + u"/.corvane/computer-use/runtime"_s;
}

std::optional<ServerLaunch> serverLaunch()
{
    const QString folder = runtimeDirectory();
    const QString script = folder + u'/' + serverScriptName;
    if (!QFileInfo(script).isFile())
        return std::nullopt;
    const auto interpreter = python3Interpreter();
    if (!interpreter)
        return std::nullopt;
    ServerLaunch launch{ *interpreter, { script }, folder, {} };
    if (const auto executable = AppPaths::ownExecutable())
        launch.env.insert(u"CORVANE_COMPUTER_USE_HELPER_EXE"_s, *executable);
    return launch;
}

} // namespace ComputerUseBridge
