#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <ftw.h>
#include <sys/stat.h>

namespace PrivateFiles {

bool makeFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // From the deepest existing folder down, each missing one made 0700 as it is created.
    qsizetype existing = clean.size();
    while (existing > 0 && !QFileInfo(clean.left(existing)).isDir())
        existing = clean.lastIndexOf(u'/', existing - 1);
    for (qsizetype next = clean.indexOf(u'/', existing + 1); existing < clean.size();
         next = clean.indexOf(u'/', existing + 1)) {
        existing = next < 0 ? clean.size() : next;
        if (::mkdir(QFile::encodeName(clean.left(existing)).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFile::setPermissions(clean, folderPermissions);
}

bool restrictExistingFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return !info.exists();
    return QFile::setPermissions(path, folderPermissions);
}

namespace {

// nftw takes a plain function; the walks are few and short, one at a time is enough.
thread_local int restricted = 0;

int restrictEntry(const char *path, const struct stat *status, int type, FTW *)
{
    if (type == FTW_SL || type == FTW_SLN || (status->st_mode & 077) == 0)
        return 0;
    if (::chmod(path, status->st_mode & 07700) == 0)
        ++restricted;
    return 0;
}

} // namespace

int restrictTree(const QString &root)
{
    const QFileInfo info(root);
    if (!info.isDir() || info.isSymLink())
        return 0;
    restricted = 0;
    ::nftw(QFile::encodeName(root).constData(), restrictEntry, 32, FTW_PHYS);
    return restricted;
}

} // namespace PrivateFiles
