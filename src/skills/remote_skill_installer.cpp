#include "skills/remote_skill_installer.h"

#include "platform/store_file.h"
#include "skills/detail/folder_entries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace RemoteSkillInstaller {

namespace {

const QString computerUseFolderName = u"computer-use"_s;

QString uniqueSuffix()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Writes the files into a new hidden folder of the root and returns it; on failure nothing of it
// is left.
std::expected<QString, Error> stageFiles(
    const QString &root, const QString &folderName, const QList<DownloadedSkillFile> &files)
{
    if (!QDir().mkpath(root))
        return std::unexpected(Error{ ErrorType::WriteFailed, root });
    const QString staging = root + u"/."_s + folderName + u".partial-"_s + uniqueSuffix();
    if (!QDir().mkdir(staging))
        return std::unexpected(Error{ ErrorType::WriteFailed, root + u'/' + folderName });
    for (const DownloadedSkillFile &file : files) {
        const QString target = staging + u'/' + file.relativePath;
        // The stores' writer: checked, synced and renamed into place, a full disk told of once.
        const bool written = isPlainRelativePath(file.relativePath) && QDir().mkpath(QFileInfo(target).absolutePath())
            && StoreFile::write(target, file.data).has_value();
        if (!written) {
            QDir(staging).removeRecursively();
            return std::unexpected(
                Error{ ErrorType::WriteFailed, root + u'/' + folderName + u'/' + file.relativePath });
        }
    }
    return staging;
}

} // namespace

QString Error::message() const
{
    switch (type) {
    case ErrorType::DestinationAlreadyExists:
        return u"Skill already exists at %1."_s.arg(detail);
    case ErrorType::InvalidPath:
        return u"Invalid skill path: %1."_s.arg(detail);
    case ErrorType::MissingFileURL:
        return u"Could not download skill file: %1."_s.arg(detail);
    case ErrorType::MissingSkillMarkdown:
        return u"The downloaded skill %1 has no SKILL.md."_s.arg(detail);
    case ErrorType::NetworkFailure:
        return detail;
    case ErrorType::LinkRefused:
        return u"The skill was not installed: %1 is a link."_s.arg(detail);
    case ErrorType::TooManyFiles:
        return u"The skill was not installed: it has more than %1 files or %2 folders."_s.arg(maxFileCount)
            .arg(maxFolderCount);
    case ErrorType::FileTooLarge:
        return u"The skill was not installed: %1 is larger than %2 MB."_s.arg(detail).arg(maxFileBytes / (1024 * 1024));
    case ErrorType::TotalTooLarge:
        return u"The skill was not installed: its files are larger than %1 MB in all."_s.arg(
            maxTotalBytes / (1024 * 1024));
    case ErrorType::ContentMismatch:
        return u"The skill was not installed: %1 does not match the listed commit."_s.arg(detail);
    case ErrorType::WriteFailed:
        return u"Could not write the skill to %1."_s.arg(detail);
    case ErrorType::UntrustedFileURL:
        return u"The skill was not installed: %1 is offered from an address outside GitHub."_s.arg(detail);
    }
    return {};
}

bool isPlainRelativePath(const QString &path)
{
    const QStringList components = path.split(u'/');
    return std::ranges::none_of(components, [](const QString &component) {
        return component.isEmpty() || component == "."_L1 || component == ".."_L1 || component.contains(QChar(0));
    });
}

std::expected<QUrl, Error> contentsURL(
    const GitHubEndpoints &endpoints, const QString &repository, const QString &folderPath, const QString &ref)
{
    QStringList pieces;
    for (const QString &piece : folderPath.split(u'/', Qt::SkipEmptyParts))
        pieces.append(QString::fromLatin1(QUrl::toPercentEncoding(piece, "!$&'()*+,;=:@")));
    QUrl url(endpoints.api + u"/repos/"_s + repository + u"/contents/"_s + pieces.join(u'/'), QUrl::StrictMode);
    if (!url.isValid())
        return std::unexpected(Error{ ErrorType::InvalidPath, folderPath });
    QUrlQuery query;
    query.addQueryItem(u"ref"_s, QString::fromLatin1(QUrl::toPercentEncoding(ref)));
    url.setQuery(query);
    if (!url.isValid())
        return std::unexpected(Error{ ErrorType::InvalidPath, folderPath });
    return url;
}

std::expected<QString, Error> relativePath(const QString &rootPath, const QString &entryPath, const QString &entryName)
{
    const QString prefix = rootPath.endsWith(u'/') ? rootPath : rootPath + u'/';
    QString relative;
    if (entryPath.startsWith(prefix))
        relative = entryPath.sliced(prefix.size());
    else if (entryPath == rootPath)
        relative = entryName;
    else
        return std::unexpected(Error{ ErrorType::InvalidPath, entryPath });
    if (!isPlainRelativePath(relative))
        return std::unexpected(Error{ ErrorType::InvalidPath, entryPath });
    return relative;
}

QString gitBlobId(const QByteArray &data)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData("blob " + QByteArray::number(data.size()) + '\0');
    hash.addData(data);
    return QString::fromLatin1(hash.result().toHex());
}

std::expected<QStringList, Error> write(const PreparedSkill &skill, const SkillRoots &roots)
{
    QStringList destinations;
    for (const QString &root : roots.writeOrder()) {
        destinations.append(root + u'/' + skill.slug);
        if (FolderEntries::exists(destinations.last()))
            return std::unexpected(Error{ ErrorType::DestinationAlreadyExists, destinations.last() });
    }
    QStringList staged;
    const auto discard = [&staged] {
        for (const QString &folder : std::as_const(staged))
            QDir(folder).removeRecursively();
    };
    for (const QString &root : roots.writeOrder()) {
        auto folder = stageFiles(root, skill.slug, skill.files);
        if (!folder) {
            discard();
            return std::unexpected(folder.error());
        }
        staged.append(*folder);
    }
    for (qsizetype i = 0; i < staged.size(); ++i) {
        if (const int failure = FolderEntries::renameWithoutReplacing(staged[i], destinations[i]); failure != 0) {
            // Take back the copies already moved in: they are ours, made a moment ago.
            for (qsizetype moved = 0; moved < i; ++moved)
                QDir(destinations[moved]).removeRecursively();
            staged = staged.sliced(i);
            discard();
            return std::unexpected(
                Error{ failure == EEXIST || failure == ENOTEMPTY ? ErrorType::DestinationAlreadyExists
                                                                 : ErrorType::WriteFailed,
                    destinations[i] });
        }
    }
    return destinations;
}

std::expected<void, Error> installLocalComputerUseSkill(const SkillRoots &roots)
{
    const QList<DownloadedSkillFile> files = localComputerUseSkillFiles();
    for (const QString &root : roots.writeOrder()) {
        const auto staged = stageFiles(root, computerUseFolderName, files);
        if (!staged)
            return std::unexpected(staged.error());
        const QString destination = root + u'/' + computerUseFolderName;
        const QString previous = root + u"/."_s + computerUseFolderName + u".previous-"_s + uniqueSuffix();
        const bool hadPrevious = FolderEntries::exists(destination);
        if ((hadPrevious && FolderEntries::renameWithoutReplacing(destination, previous) != 0)
            || FolderEntries::renameWithoutReplacing(*staged, destination) != 0) {
            QDir(*staged).removeRecursively();
            if (hadPrevious && !FolderEntries::exists(destination))
                FolderEntries::renameWithoutReplacing(previous, destination);
            return std::unexpected(Error{ ErrorType::WriteFailed, destination });
        }
        if (hadPrevious)
            FolderEntries::remove(previous);
    }
    return {};
}

void refreshLocalComputerUseSkill(const SkillRoots &roots)
{
    const QList<DownloadedSkillFile> files = localComputerUseSkillFiles();
    for (const QString &root : roots.writeOrder()) {
        const QString folder = root + u'/' + computerUseFolderName;
        if (!QFileInfo(folder).isDir())
            continue;
        for (const DownloadedSkillFile &file : files) {
            const QString target = folder + u'/' + file.relativePath;
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                continue;
            // A failure keeps the file as it was, and is told of by the writer.
            StoreFile::write(target, file.data);
        }
    }
}

} // namespace RemoteSkillInstaller
