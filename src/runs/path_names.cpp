#include "runs/path_names.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> homeOfUser(const QString &name)
{
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwnam_r(name.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace

namespace PathNames {

QString expandingTilde(const QString &path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString name = path.sliced(1, (slash < 0 ? path.size() : slash) - 1);
    const QString rest = slash < 0 ? QString() : path.sliced(slash);
    if (name.isEmpty())
        return QDir::homePath() + rest;
    if (const auto home = homeOfUser(name))
        return *home + rest;
    return path;
}

} // namespace PathNames
