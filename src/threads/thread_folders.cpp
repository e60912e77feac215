#include "threads/thread_folders.h"

#include <QDir>
#include <QFileInfo>

namespace ThreadFolders {

QList<ClaudeThreadFolder> userAddedFolders(const QSet<QString> &paths)
{
    QList<ClaudeThreadFolder> folders;
    for (const QString &path : paths) {
        QString title = QFileInfo(QDir::cleanPath(path)).fileName();
        if (title.isEmpty())
            title = path;
        folders.append(ClaudeThreadFolder{ path, title, path, {} });
    }
    return folders;
}

QStringList neighbourThreadIDs(const ClaudeThreadFolder &folder, const QString &threadID)
{
    const auto found = std::find_if(folder.threads.cbegin(), folder.threads.cend(),
        [&](const ClaudeThreadSummary &thread) { return thread.id == threadID; });
    if (found == folder.threads.cend())
        return {};
    const qsizetype index = found - folder.threads.cbegin();
    QStringList ids;
    for (qsizetype i = std::max<qsizetype>(0, index - 3); i <= std::min(index + 3, folder.threads.size() - 1); ++i)
        ids.append(folder.threads.at(i).id);
    return ids;
}

} // namespace ThreadFolders
