#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString dataHome()
{
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + u"/.local/share"_s;
}

} // namespace

namespace AppPaths {

QString dataDirectory()
{
    return dataHome() + u"/Corvane"_s;
}

QString dataPath(const QString &relativePath)
{
    return dataDirectory() + u'/' + relativePath;
}

QString legacyDataDirectory()
{
    return dataHome() + u"/Tarnwick"_s;
}

std::optional<QString> ownExecutable()
{
    const auto executable = [](const QString &path) {
        const QFileInfo info(path);
        return !path.isEmpty() && info.isFile() && info.isExecutable();
    };
    const QString started = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    if (executable(started))
        return started;
    // Helper modes may run before (or without) an application object.
    const QStringList arguments = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    if (!arguments.isEmpty() && executable(arguments.first()))
        return QFileInfo(arguments.first()).absoluteFilePath();
    return std::nullopt;
}

} // namespace AppPaths
