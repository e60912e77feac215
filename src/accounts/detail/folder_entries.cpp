#include "accounts/detail/folder_entries.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FolderEntries {

Type typeOf(const QString &path)
{
    struct stat status {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return Type::Missing;
    if (S_ISLNK(status.st_mode))
        return Type::Link;
    if (S_ISDIR(status.st_mode))
        return Type::Folder;
    return Type::Other;
}

std::optional<QStringList> list(const QString &folder)
{
    // O_NOFOLLOW: a link in place of the folder is not listed through.
    const int descriptor
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    DIR *directory = ::fdopendir(descriptor);
    if (directory == nullptr) {
        ::close(descriptor);
        return std::nullopt;
    }
    QStringList names;
    while (const dirent *entry = ::readdir(directory)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != "."_L1 && name != ".."_L1)
            names.append(name);
    }
    ::closedir(directory);
    names.sort();
    return names;
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without the no-replace flag: check, then move.
    if (errno != EINVAL || typeOf(to) != Type::Missing)
        return false;
    return ::rename(source.constData(), destination.constData()) == 0;
}

bool removeEmptyTree(const QString &folder)
{
    if (typeOf(folder) != Type::Folder)
        return false;
    const std::optional<QStringList> names = list(folder);
    if (!names)
        return false;
    for (const QString &name : *names) {
        if (!removeEmptyTree(folder + u'/' + name))
            return false;
    }
    return ::rmdir(QFile::encodeName(folder).constData()) == 0;
}

} // namespace FolderEntries
