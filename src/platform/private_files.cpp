#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PrivateFiles {

bool makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, folderPermissions);
}

bool restrictExistingFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return !info.exists();
    return QFile::setPermissions(path, folderPermissions);
}

} // namespace PrivateFiles
