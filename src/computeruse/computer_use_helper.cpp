#include "computeruse/computer_use_helper.h"

#include "computeruse/helper/helper_core.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ComputerUseHelperBridge {

std::optional<QString> requestedCommand(const QStringList &arguments)
{
    const qsizetype flag = arguments.indexOf(launchArgument);
    if (flag < 0 || flag + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(flag + 1);
}

QString helperExecutable()
{
    // No application object exists yet: the folder comes from the kernel's link to our executable.
    const QString self = QFile::symLinkTarget(u"/proc/self/exe"_s);
    return QFileInfo(self).absolutePath() + u'/' + QLatin1StringView(CORVANE_COMPUTER_USE_HELPER_NAME);
}

std::optional<int> runIfRequested(const QStringList &arguments, const QString &helper, std::FILE *output)
{
    if (!requestedCommand(arguments))
        return std::nullopt;
    ComputerUseHelper::ExecArgv argv(arguments);
    std::fflush(output);
    execv(helper.toLocal8Bit().constData(), argv.data());
    const QByteArray line = ComputerUseHelper::errorLine(u"The computer-use helper cannot be started: "_s + helper
        + u" ("_s + QString::fromLocal8Bit(std::strerror(errno)) + u')');
    std::fwrite(line.constData(), 1, size_t(line.size()), output);
    std::fflush(output);
    return 1;
}

} // namespace ComputerUseHelperBridge
