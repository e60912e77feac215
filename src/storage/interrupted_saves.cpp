#include "storage/interrupted_saves.h"

#include "platform/app_paths.h"
#include "storage/detail/storage_logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace InterruptedSaves {

int sweepFolder(const QString &folder, std::chrono::seconds minimumAge)
{
    static const QRegularExpression temporaryName(QRegularExpression::anchoredPattern(u".+\\.json\\.[A-Za-z0-9]{6}"_s));
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-minimumAge.count());
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // Never a link: removing it would not remove what it points to, and it is none of ours.
        if (entry.isSymLink() || !temporaryName.match(entry.fileName()).hasMatch())
            continue;
        if (entry.lastModified() > cutoff)
            continue;
        if (QFile::remove(entry.filePath())) {
            ++removed;
            qCInfo(lcCorvaneStorage) << "removed the temporary file of an interrupted save:" << entry.filePath();
        }
    }
    return removed;
}

int sweepStores(std::chrono::seconds minimumAge)
{
    return sweepFolder(AppPaths::dataDirectory(), minimumAge)
        + sweepFolder(AppPaths::dataPath(u"agent-runs"_s), minimumAge);
}

} // namespace InterruptedSaves
