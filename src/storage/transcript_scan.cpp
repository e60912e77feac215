#include "storage/transcript_scan.h"

#include <QFileInfo>

namespace TranscriptScan {

QString fileStem(const QString &path)
{
    const QString name = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

std::optional<qint64> fileModifiedMsecs(const QString &path)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified.toMSecsSinceEpoch();
}

} // namespace TranscriptScan
