#include "agents/claude/detail/permission_bridge_files.h"

#include "model/path_text.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace PermissionPromptBridge {

namespace {

void collectJsonFiles(const QString &folder, QStringList &files)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            collectJsonFiles(entry.filePath(), files);
        else if (entry.suffix() == "json"_L1)
            files.append(entry.filePath());
    }
}

} // namespace

bool isValidBridgeId(const QString &id)
{
    return PathText::isFileNameSafeId(id);
}

QStringList permissionBridgeJsonFiles(const QString &folder)
{
    QStringList files;
    collectJsonFiles(folder, files);
    return files;
}

} // namespace PermissionPromptBridge
