#include "skills/local_skill_catalog.h"

#include "runs/file_reads.h"
#include "skills/skill_icons.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace LocalSkillCatalog {

namespace {

const QString systemFolderName = u".system"_s;

// The folder's entries, hidden ones included, sorted by name as a person sorts them. Empty when
// the folder cannot be listed.
QFileInfoList sortedEntries(const QString &folder)
{
    QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::ranges::stable_sort(entries, [](const QFileInfo &first, const QFileInfo &second) {
        return compareSkillNames(first.fileName(), second.fileName()) < 0;
    });
    return entries;
}

// A folder in its own right: a link to a folder does not count.
bool isRealDirectory(const QFileInfo &entry)
{
    return !entry.isSymLink() && entry.isDir();
}

} // namespace

QList<SkillLibraryItem> loadInstalledSkills(const SkillRoots &roots)
{
    QList<SkillLibraryItem> items;
    QSet<QString> slugs;
    for (const QString &root : roots.readOrder()) {
        for (const LocatedSkillDirectory &directory : locateSkillDirectories(root)) {
            auto item = loadSkill(directory);
            if (item && !slugs.contains(item->slug)) {
                slugs.insert(item->slug);
                items.append(std::move(*item));
            }
        }
    }
    std::ranges::stable_sort(items, [](const SkillLibraryItem &first, const SkillLibraryItem &second) {
        return compareSkillNames(first.displayName, second.displayName) < 0;
    });
    return items;
}

QList<LocatedSkillDirectory> locateSkillDirectories(const QString &root)
{
    QList<LocatedSkillDirectory> located;
    for (const QFileInfo &entry : sortedEntries(root)) {
        if (!isRealDirectory(entry))
            continue;
        const QString name = entry.fileName();
        if (name == systemFolderName) {
            for (const QFileInfo &child : sortedEntries(entry.absoluteFilePath())) {
                if (isRealDirectory(child) && !child.fileName().startsWith(u'.'))
                    located.append({ child.absoluteFilePath(), SkillSource::System });
            }
        } else if (!name.startsWith(u'.')) {
            located.append({ entry.absoluteFilePath(), SkillSource::Personal });
        }
    }
    return located;
}

std::optional<SkillLibraryItem> loadSkill(const LocatedSkillDirectory &directory)
{
    const QString folder = QDir::cleanPath(directory.path);
    const QString markdownPath = folder + u"/SKILL.md"_s;
    if (!QFileInfo::exists(markdownPath))
        return std::nullopt;
    const QString text = FileReads::readUtf8File(markdownPath).value_or(QString());
    const auto metadata = loadInterfaceMetadata(folder);
    const auto frontName = frontMatterValue(u"name"_s, text);
    const auto frontDescription = frontMatterValue(u"description"_s, text);
    const QString folderName = QFileInfo(folder).fileName();

    SkillLibraryItem item;
    item.id = u"installed:"_s + folder;
    item.slug = folderName.toLower();
    if (metadata && metadata->displayName)
        item.displayName = *metadata->displayName;
    else if (const auto heading = firstHeading(text))
        item.displayName = *heading;
    // A front matter name made only of separators says nothing; the folder's name then serves.
    if (item.displayName.isEmpty() && frontName)
        item.displayName = humanizedName(*frontName);
    if (item.displayName.isEmpty())
        item.displayName = humanizedName(folderName);

    if (metadata && metadata->shortDescription)
        item.summary = *metadata->shortDescription;
    else if (frontDescription)
        item.summary = *frontDescription;
    else
        item.summary = summaryLine(text).value_or(u"Skill instructions"_s);

    item.iconURL = metadata
        ? SkillIcons::installedSkillIconURL(resolveAssetURL(metadata->preferredIconPath(), folder), folder)
        : std::nullopt;
    if (!item.iconURL)
        item.iconURL = SkillIcons::localSkillIconURL(item.slug);
    item.sourceURL = QUrl::fromLocalFile(markdownPath);
    item.markdownPath = markdownPath;
    item.directoryPath = folder;
    item.source = directory.source;
    return item;
}

std::optional<SkillInterfaceMetadata> loadInterfaceMetadata(const QString &folder)
{
    const auto text = FileReads::readUtf8File(folder + u"/agents/openai.yaml"_s);
    return text ? std::optional(SkillInterfaceMetadata::parse(*text)) : std::nullopt;
}

} // namespace LocalSkillCatalog
