// The network side of RemoteSkillInstaller::download: the folder walked depth first through the
// contents endpoint, one request at a time, every file checked before it is kept.
#include "skills/detail/folder_entries.h"
#include "skills/remote_skill_installer.h"
#include "skills/skill_http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RemoteSkillInstaller {

namespace {

constexpr qint64 maxListingBytes = 4 * 1024 * 1024;

// One element of a folder listing.
struct ContentEntry {
    QString name;
    QString path; // from the repository's root
    QString type; // "file", "dir", "symlink", "submodule"
    std::optional<QUrl> downloadURL;
    std::optional<qint64> size;
    std::optional<QString> blobId; // "sha"
};

std::optional<QList<ContentEntry>> decodeListing(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::nullopt;
    QList<ContentEntry> entries;
    for (const QJsonValue &element : document.array()) {
        const QJsonObject object = element.toObject();
        const QJsonValue name = object[u"name"_s];
        const QJsonValue path = object[u"path"_s];
        const QJsonValue type = object[u"type"_s];
        if (!element.isObject() || !name.isString() || !path.isString() || !type.isString())
            return std::nullopt;
        ContentEntry entry{ name.toString(), path.toString(), type.toString(), {}, {}, {} };
        if (const QJsonValue url = object[u"download_url"_s]; url.isString())
            entry.downloadURL = QUrl(url.toString(), QUrl::StrictMode);
        if (const QJsonValue size = object[u"size"_s]; size.isDouble())
            entry.size = static_cast<qint64>(size.toDouble());
        if (const QJsonValue sha = object[u"sha"_s]; sha.isString())
            entry.blobId = sha.toString().toLower();
        entries.append(std::move(entry));
    }
    return entries;
}

Error fetchFailure(const SkillHttp::Response &response, const QUrl &url)
{
    using Outcome = SkillHttp::Response::Outcome;
    const QString address = url.toString();
    switch (response.outcome) {
    case Outcome::TransportFailure:
    case Outcome::TooLarge:
        return { ErrorType::NetworkFailure, u"Failed to fetch %1."_s.arg(address) };
    case Outcome::NotHttp:
        return { ErrorType::NetworkFailure, u"Unexpected response while fetching %1."_s.arg(address) };
    case Outcome::Received:
        break;
    }
    return { ErrorType::NetworkFailure, u"GitHub request failed (%1) for %2."_s.arg(response.status).arg(address) };
}

class SkillFolderDownload : public QObject
{
public:
    using Done = std::function<void(std::expected<PreparedSkill, Error>)>;

    SkillFolderDownload(QNetworkAccessManager &network, const GitHubEndpoints &endpoints, PreparedSkill skill,
        QObject *context, Done done)
        : QObject(context)
        , m_network(network)
        , m_endpoints(endpoints)
        , m_skill(std::move(skill))
        , m_done(std::move(done))
    {
        m_pendingFolders.append(m_skill.path);
    }

    void nextFolder()
    {
        if (!m_pendingFiles.isEmpty())
            return nextFile();
        if (m_pendingFolders.isEmpty())
            return finishWalk();
        const QString folder = m_pendingFolders.takeLast();
        const auto url = contentsURL(m_endpoints, m_skill.repository, folder, m_skill.ref);
        if (!url)
            return fail(url.error());
        SkillHttp::get(m_network, *url, maxListingBytes, this,
            [this, url = *url](const SkillHttp::Response &response) { onListing(response, url); });
    }

private:
    void onListing(const SkillHttp::Response &response, const QUrl &url)
    {
        if (!response.isSuccess())
            return fail(fetchFailure(response, url));
        const auto entries = decodeListing(response.body);
        if (!entries)
            return fail({ ErrorType::NetworkFailure, u"Could not read GitHub's listing of %1."_s.arg(url.toString()) });
        for (const ContentEntry &entry : *entries) {
            if (const auto refused = take(entry))
                return fail(*refused);
        }
        nextFolder();
    }

    // Files are queued in listing order and folders stacked, as long as the caps hold.
    std::optional<Error> take(const ContentEntry &entry)
    {
        if (entry.type == "symlink"_L1)
            return Error{ ErrorType::LinkRefused, entry.path };
        if (entry.type != "dir"_L1 && entry.type != "file"_L1)
            return std::nullopt; // a submodule names another repository, which is not part of the skill
        const auto relative = relativePath(m_skill.path, entry.path, entry.name);
        if (!relative)
            return relative.error();
        if (entry.type == "dir"_L1) {
            if (++m_folderCount > maxFolderCount)
                return Error{ ErrorType::TooManyFiles, entry.path };
            m_pendingFolders.append(entry.path);
            return std::nullopt;
        }
        if (!entry.downloadURL || !entry.downloadURL->isValid())
            return Error{ ErrorType::MissingFileURL, entry.path };
        // Refused with the listing, before any file is fetched.
        if (!m_endpoints.servesSkillFiles(*entry.downloadURL))
            return Error{ ErrorType::UntrustedFileURL, entry.path };
        if (++m_fileCount > maxFileCount)
            return Error{ ErrorType::TooManyFiles, entry.path };
        if (entry.size && *entry.size > maxFileBytes)
            return Error{ ErrorType::FileTooLarge, *relative };
        m_listedBytes += entry.size.value_or(0);
        if (m_listedBytes > maxTotalBytes)
            return Error{ ErrorType::TotalTooLarge, {} };
        m_pendingFiles.append({ entry, *relative });
        return std::nullopt;
    }

    void nextFile()
    {
        const auto [entry, relative] = m_pendingFiles.takeFirst();
        SkillHttp::get(
            m_network, *entry.downloadURL, maxFileBytes, this, [this, entry, relative](SkillHttp::Response response) {
                if (response.outcome == SkillHttp::Response::Outcome::TooLarge)
                    return fail({ ErrorType::FileTooLarge, relative });
                if (!response.isSuccess())
                    return fail(fetchFailure(response, *entry.downloadURL));
                if (!entry.blobId || gitBlobId(response.body) != *entry.blobId)
                    return fail({ ErrorType::ContentMismatch, relative });
                m_downloadedBytes += response.body.size();
                if (m_downloadedBytes > maxTotalBytes)
                    return fail({ ErrorType::TotalTooLarge, {} });
                m_skill.files.append({ relative, std::move(response.body) });
                nextFolder();
            });
    }

    void finishWalk()
    {
        const bool hasSkillMarkdown = std::ranges::any_of(m_skill.files, [](const DownloadedSkillFile &file) {
            return file.relativePath.compare("SKILL.md"_L1, Qt::CaseInsensitive) == 0;
        });
        if (!hasSkillMarkdown)
            return fail({ ErrorType::MissingSkillMarkdown, m_skill.slug });
        finish(std::move(m_skill));
    }

    void fail(const Error &error) { finish(std::unexpected(error)); }

    void finish(std::expected<PreparedSkill, Error> result)
    {
        Done done = std::move(m_done);
        deleteLater();
        done(std::move(result));
    }

    struct PendingFile {
        ContentEntry entry;
        QString relativePath;
    };

    QNetworkAccessManager &m_network;
    const GitHubEndpoints m_endpoints;
    PreparedSkill m_skill;
    Done m_done;
    QStringList m_pendingFolders; // a stack: the last listed folder is walked first
    QList<PendingFile> m_pendingFiles; // the current listing's files, fetched one at a time
    int m_folderCount = 0;
    int m_fileCount = 0;
    qint64 m_listedBytes = 0;
    qint64 m_downloadedBytes = 0;
};

} // namespace

void download(QNetworkAccessManager &network, const GitHubEndpoints &endpoints, const SkillRoots &roots,
    const QString &repository, const QString &path, const QString &slug, const QString &ref, QObject *context,
    std::function<void(std::expected<PreparedSkill, Error>)> done)
{
    const QString trimmedPath = path.trimmed();
    const QString trimmedSlug = slug.trimmed();
    std::optional<Error> refused;
    if (trimmedPath.isEmpty())
        refused = Error{ ErrorType::InvalidPath, path };
    else if (trimmedSlug.isEmpty() || trimmedSlug.contains(u'/') || !isPlainRelativePath(trimmedSlug))
        refused = Error{ ErrorType::InvalidPath, slug };
    for (const QString &root : roots.writeOrder()) {
        const QString destination = root + u'/' + trimmedSlug;
        if (!refused && FolderEntries::exists(destination))
            refused = Error{ ErrorType::DestinationAlreadyExists, destination };
    }
    if (refused) {
        // Answered like every other outcome: after the caller has returned.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), error = *refused] { done(std::unexpected(error)); },
            Qt::QueuedConnection);
        return;
    }
    auto *walk = new SkillFolderDownload(
        network, endpoints, PreparedSkill{ repository, trimmedPath, ref, trimmedSlug, {} }, context, std::move(done));
    walk->nextFolder();
}

} // namespace RemoteSkillInstaller
