#include "skills/remote_skill_catalogs.h"

#include "skills/local_skill_catalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace RemoteSkillCatalogs {

namespace {

std::optional<QUrl> parsedURL(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

SkillLibraryItem remoteItem(const QString &name, const RemoteCatalog &catalog, const GitHubEndpoints &endpoints,
    const QString &commit, const QString &idPrefix)
{
    SkillLibraryItem item;
    item.id = idPrefix + name;
    item.slug = name.toLower();
    item.displayName = LocalSkillCatalog::humanizedName(name);
    item.summary = catalog.defaultSummary;
    item.sourceURL = addresses(endpoints, catalog, commit, name).webLink;
    item.remoteRepository = catalog.repository;
    item.remotePath = catalog.path + u'/' + name;
    item.remoteRef = commit;
    item.source = catalog.source;
    return item;
}

} // namespace

const QList<RemoteCatalog> &remoteCatalogs()
{
    static const QList<RemoteCatalog> catalogs{
        { u"openai/skills"_s, u"skills/.curated"_s, SkillSource::Curated, u"Curated Codex skill"_s },
        { u"anthropics/skills"_s, u"skills"_s, SkillSource::Anthropic, u"Anthropic skill"_s },
    };
    return catalogs;
}

QString userMessage(FetchError error)
{
    switch (error) {
    case FetchError::TransportFailure:
        return u"GitHub could not be reached."_s;
    case FetchError::BadServerResponse:
        return u"GitHub answered with an error."_s;
    case FetchError::Malformed:
        return u"GitHub's answer could not be read."_s;
    }
    return {};
}

std::expected<QStringList, FetchError> decodeDirectoryListing(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::unexpected(FetchError::Malformed);
    QStringList names;
    for (const QJsonValue &element : document.array()) {
        const QJsonValue name = element[u"name"_s];
        const QJsonValue type = element[u"type"_s];
        if (!element.isObject() || !name.isString() || !type.isString())
            return std::unexpected(FetchError::Malformed);
        if (type.toString() == "dir"_L1)
            names.append(name.toString());
    }
    return names;
}

std::optional<QString> decodeCommitId(const QByteArray &body)
{
    static const QRegularExpression commitId(u"\\A[0-9a-f]{40}([0-9a-f]{24})?\\z"_s);
    const QString text = QString::fromLatin1(body.trimmed());
    return commitId.match(text).hasMatch() ? std::optional(text) : std::nullopt;
}

std::optional<QUrl> resolveRemoteIconURL(const std::optional<QString> &path, const QString &base)
{
    if (!path)
        return std::nullopt;
    QString trimmed = path->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith("http://"_L1) || trimmed.startsWith("https://"_L1))
        return parsedURL(trimmed);
    if (trimmed.startsWith("./"_L1))
        trimmed.remove(0, 2);
    return parsedURL(base + trimmed);
}

Addresses addresses(
    const GitHubEndpoints &endpoints, const RemoteCatalog &catalog, const QString &commit, const QString &name)
{
    const QString remotePath = catalog.path + u'/' + name;
    return {
        parsedURL(
            endpoints.api + u"/repos/"_s + catalog.repository + u"/contents/"_s + catalog.path + u"?ref="_s + commit),
        endpoints.raw + u'/' + catalog.repository + u'/' + commit + u'/' + remotePath + u'/',
        parsedURL(endpoints.web + u'/' + catalog.repository + u"/tree/"_s + commit + u'/' + remotePath),
    };
}

SkillLibraryItem makeCuratedSkillItem(const QString &name, const RemoteCatalog &catalog,
    const GitHubEndpoints &endpoints, const QString &commit, const std::optional<SkillInterfaceMetadata> &metadata)
{
    SkillLibraryItem item = remoteItem(name, catalog, endpoints, commit, u"curated:"_s);
    if (!metadata)
        return item;
    if (metadata->displayName)
        item.displayName = *metadata->displayName;
    if (metadata->shortDescription)
        item.summary = *metadata->shortDescription;
    item.iconURL
        = resolveRemoteIconURL(metadata->preferredIconPath(), addresses(endpoints, catalog, commit, name).rawBase);
    return item;
}

SkillLibraryItem makeAnthropicSkillItem(const QString &name, const RemoteCatalog &catalog,
    const GitHubEndpoints &endpoints, const QString &commit, const std::optional<QString> &skillMarkdown)
{
    SkillLibraryItem item = remoteItem(name, catalog, endpoints, commit, u"anthropic:"_s);
    const QString text = skillMarkdown.value_or(QString());
    if (auto description = LocalSkillCatalog::frontMatterValue(u"description"_s, text))
        item.summary = *description;
    else if (auto line = LocalSkillCatalog::summaryLine(text))
        item.summary = *line;
    return item;
}

} // namespace RemoteSkillCatalogs
