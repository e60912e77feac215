#pragma once

#include "model/skill_library_item.h"
#include "skills/github_endpoints.h"
#include "skills/skill_interface_metadata.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

// The recommended skills of two GitHub repositories: their skill folders, listed through the
// repository-contents endpoint at the commit the branch points to when the load starts, each
// described by one small file fetched from the raw-content host. Every item carries that commit
// as its `remoteRef`, so an install downloads exactly what was listed.
namespace RemoteSkillCatalogs {

// One remote source of skills: a folder of a repository whose sub-folders are skills.
struct RemoteCatalog {
    QString repository; // "owner/name"
    QString path; // no leading or trailing slash
    SkillSource source = SkillSource::Curated;
    QString defaultSummary; // of an item whose own metadata gives none

    bool operator==(const RemoteCatalog &) const = default;
};

// "openai/skills" (skills/.curated) and "anthropics/skills" (skills), read in this order.
const QList<RemoteCatalog> &remoteCatalogs();

enum class FetchError {
    TransportFailure, // no answer (no connection, a time-out)
    BadServerResponse, // not an HTTP answer, a status outside 200...299, or an answer too large
    Malformed, // the listing is not a JSON array of entries with a text "name" and "type"
};
QString userMessage(FetchError error);

using FetchResult = std::expected<QList<SkillLibraryItem>, FetchError>;

// The not yet installed skills of every catalog (folders whose lower-cased name is not among
// `installedSlugs`), in SkillLibraryItem::catalogOrder. A failed listing fails the whole fetch,
// with nothing partial. `done` runs on the GUI thread unless `context` is gone by then.
void fetchRecommendedSkills(QNetworkAccessManager &network, const GitHubEndpoints &endpoints,
    const QSet<QString> &installedSlugs, QObject *context, std::function<void(FetchResult)> done,
    const QList<RemoteCatalog> &catalogs = remoteCatalogs());

// Pieces of the fetch, each a plain function of its inputs.

// The names of the entries of type "dir" of a contents listing, in its order.
std::expected<QStringList, FetchError> decodeDirectoryListing(const QByteArray &body);

// A commit id as the commits endpoint gives it in its "sha" media type: 40 (or 64) hex digits.
std::optional<QString> decodeCommitId(const QByteArray &body);

// An icon path of a remote folder's metadata against the folder's raw base (which ends with "/"):
// a web address as it stands, otherwise appended to the base without one leading "./".
std::optional<QUrl> resolveRemoteIconURL(const std::optional<QString> &path, const QString &base);

struct Addresses {
    std::optional<QUrl> listing; // the catalog's folder at the commit
    QString rawBase; // the skill folder's files at the commit, ending with "/"
    std::optional<QUrl> webLink; // the skill folder's page at the commit
};
Addresses addresses(
    const GitHubEndpoints &endpoints, const RemoteCatalog &catalog, const QString &commit, const QString &name = {});

// The item of a curated folder from its agents/openai.yaml (none when it could not be fetched).
SkillLibraryItem makeCuratedSkillItem(const QString &name, const RemoteCatalog &catalog,
    const GitHubEndpoints &endpoints, const QString &commit, const std::optional<SkillInterfaceMetadata> &metadata);
// The item of an Anthropic folder from its SKILL.md (none when it could not be fetched).
SkillLibraryItem makeAnthropicSkillItem(const QString &name, const RemoteCatalog &catalog,
    const GitHubEndpoints &endpoints, const QString &commit, const std::optional<QString> &skillMarkdown);

} // namespace RemoteSkillCatalogs
