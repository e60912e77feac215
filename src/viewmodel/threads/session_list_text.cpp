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

} // namespace SessionListText
