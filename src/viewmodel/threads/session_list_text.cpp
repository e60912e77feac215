#include "viewmodel/threads/session_list_text.h"

#include "storage/thread_listing.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace SessionListText {

QString noSessionsFound()
{
    QStringList folders = ClaudeStorageService::claudeProjectsDirectory();
    folders.append(ClaudeStorageService::codexSessionsDirectory());
    return noSessionsFound(folders, QDir::homePath());
}

QString noSessionsFound(const QStringList &searchedFolders, const QString &homeFolder)
{
    QStringList shown;
    for (const QString &folder : searchedFolders) {
        const QString path = QDir::cleanPath(folder);
        if (!homeFolder.isEmpty() && homeFolder != u"/"_s && (path == homeFolder || path.startsWith(homeFolder + u'/')))
            shown.append(u'~' + path.sliced(homeFolder.size()));
        else
            shown.append(path);
    }
    if (shown.isEmpty())
        return u"No sessions found"_s;
    const QString last = shown.takeLast();
    return u"No sessions found in "_s + (shown.isEmpty() ? last : shown.join(u", "_s) + u" or "_s + last);
}

QString threadsHiddenByAge(int count, int days)
{
    const QString age = days == 1 ? u"1 day"_s : u"%1 days"_s.arg(days);
    if (count == 1) {
        return u"1 thread is older than %1 and hidden. Choose a longer time under \u201cShow recent threads\u201d "
               "in Settings to list it."_s.arg(age);
    }
    return u"%1 threads are older than %2 and hidden. Choose a longer time under \u201cShow recent threads\u201d "
           "in Settings to list them."_s.arg(count)
               .arg(age);
}

} // namespace SessionListText
