#include "threads/thread_titles.h"

#include "model/text_normalizers.h"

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
    return TextNormalizers::provisionalThreadTitle(prompt);
}

} // namespace ThreadTitles
