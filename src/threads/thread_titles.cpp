#include "threads/thread_titles.h"

namespace ThreadTitles {

QList<ClaudeThreadFolder> foldersRenamingThread(
    const QList<ClaudeThreadFolder> &folders, const QString &threadID, const QString &title)
{
    QList<ClaudeThreadFolder> renamed = folders;
    for (ClaudeThreadFolder &folder : renamed) {
        for (ClaudeThreadSummary &thread : folder.threads) {
            if (thread.id == threadID && thread.title != title)
                thread.title = title;
        }
    }
    return renamed;
}

} // namespace ThreadTitles

namespace ThreadTitles {

QString pendingThreadTitle(const QString &prompt)
{
    const QStringList words = prompt.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("New Thread");
    return words.first(std::min<qsizetype>(5, words.size())).join(u' ');
}

} // namespace ThreadTitles
