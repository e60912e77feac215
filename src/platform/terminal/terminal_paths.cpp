#include "platform/terminal/terminal_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace TerminalPaths {

std::optional<QString> normalizedDirectoryPath(const std::optional<QString> &reported)
{
    if (!reported)
        return std::nullopt;
    const QString trimmed = reported->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!trimmed.startsWith("file://"_L1))
        return trimmed;
    // The host a shell puts in its report ("file://machine/path") is not part of the path.
    const qsizetype pathStart = trimmed.indexOf(u'/', "file://"_L1.size());
    const QUrl url(trimmed, QUrl::StrictMode);
    QString path;
    if (url.isValid() && url.scheme() == "file"_L1)
        path = url.path(QUrl::FullyDecoded);
    else if (pathStart >= 0)
        // Many a shell's report spells the folder as it is, spaces and letters beyond ASCII
        // unescaped: the text after the host is the path as written.
        path = trimmed.mid(pathStart);
    else
        return trimmed;
    // "file:///Users/me/My%20Proj/" names the folder, not an empty last component.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString startingFolder(const std::optional<QString> &currentDirectory, const std::optional<QString> &projectPath)
{
    // A folder that has gone (a project moved since its chats were written, a directory the shell
    // left and someone removed) is passed over: the shell would start elsewhere than named.
    for (const std::optional<QString> &candidate : { currentDirectory, projectPath }) {
        if (const auto folder = normalizedDirectoryPath(candidate); folder && QFileInfo(*folder).isDir())
            return *folder;
    }
    // The application's own working folder is nobody's project.
    return QDir::homePath();
}

QString folderName(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? folder : name;
}

QString loginShell()
{
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell)
        return QString::fromLocal8Bit(entry->pw_shell);
    const QString fromEnvironment = qEnvironmentVariable("SHELL");
    return fromEnvironment.isEmpty() ? u"/bin/sh"_s : fromEnvironment;
}

} // namespace TerminalPaths
