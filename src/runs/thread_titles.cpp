#include "runs/thread_titles.h"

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
