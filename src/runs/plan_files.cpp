#include "runs/plan_files.h"

#include "model/text_normalizers.h"
#include "platform/regular_file.h"
#include "runs/file_reads.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace PlanFiles {

QStringList planFileCandidates(const QString &normalizedText, const std::optional<QString> &projectPath,
    const QString &homeFolder, const QString &plansFolder, const QString &currentFolder)
{
    QStringList raw;
    if (normalizedText == "~"_L1)
        raw.append(homeFolder);
    else if (normalizedText.startsWith("~/"_L1))
        raw.append(homeFolder + normalizedText.sliced(1));
    else
        raw.append(normalizedText);
    if (!normalizedText.startsWith(u'/')) {
        raw.append(homeFolder + u'/' + normalizedText);
        if (projectPath && !projectPath->trimmed().isEmpty())
            raw.append(projectPath->trimmed() + u'/' + normalizedText);
        raw.append(plansFolder + u'/' + normalizedText);
        raw.append(currentFolder + u'/' + normalizedText);
    }
    QStringList candidates;
    for (const QString &candidate : std::as_const(raw)) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty() && !candidates.contains(trimmed))
            candidates.append(trimmed);
    }
    return candidates;
}

std::optional<QString> resolvePlanFilePath(
    const QString &raw, const std::optional<QString> &projectPath, const QString &plansFolder)
{
    const QString text = TextNormalizers::normalizedPlanFilePath(raw);
    if (text.isEmpty())
        return std::nullopt;
    for (const QString &candidate :
        planFileCandidates(text, projectPath, QDir::homePath(), plansFolder, QDir::currentPath())) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool planFileHasContent(const QString &path)
{
    const FileReads::BoundedTextRead read = FileReads::readBoundedTextFile(path, planFileByteLimit);
    return read.outcome == FileReads::BoundedTextRead::Outcome::Text && !read.text.isEmpty();
}

bool isEmptyPlanFile(const QString &path)
{
    const QFileInfo info(path);
    return RegularFile::isRegular(path) && info.size() == 0;
}

} // namespace PlanFiles
