#include "platform/app_paths.h"

#include <QDir>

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

} // namespace AppPaths
