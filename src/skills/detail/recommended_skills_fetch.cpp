// The network side of RemoteSkillCatalogs::fetchRecommendedSkills: catalogs one after the other,
// the folders of one catalog all at once.
#include "skills/remote_skill_catalogs.h"
#include "skills/skill_http.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RemoteSkillCatalogs {

namespace {

constexpr qint64 maxListingBytes = 4 * 1024 * 1024;
constexpr qint64 maxCommitBytes = 1024;
constexpr qint64 maxDescriptionFileBytes = 256 * 1024;

FetchError fetchError(const SkillHttp::Response &response)
{
    return response.outcome == SkillHttp::Response::Outcome::TransportFailure ? FetchError::TransportFailure
                                                                              : FetchError::BadServerResponse;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? std::nullopt : std::optional(text);
}

// One fetch, alive until it has answered; a child of the caller's context, so the context's end
// aborts its requests.
class RecommendedSkillsFetch : public QObject
{
public:
    RecommendedSkillsFetch(QNetworkAccessManager &network, const GitHubEndpoints &endpoints,
        const QSet<QString> &installedSlugs, const QList<RemoteCatalog> &catalogs, QObject *context,
        std::function<void(FetchResult)> done)
        : QObject(context)
        , m_network(network)
        , m_endpoints(endpoints)
        , m_installedSlugs(installedSlugs)
        , m_catalogs(catalogs)
        , m_done(std::move(done))
    { }

    void nextCatalog()
    {
        if (m_catalogIndex == m_catalogs.size()) {
            std::ranges::stable_sort(m_items, &SkillLibraryItem::catalogOrder);
            finish(std::move(m_items));
            return;
        }
        const QUrl commitURL(m_endpoints.api + u"/repos/"_s + catalog().repository + u"/commits/HEAD"_s);
        SkillHttp::get(m_network, commitURL, maxCommitBytes, this,
            [this](SkillHttp::Response response) { onCommit(std::move(response)); },
            { { "Accept", "application/vnd.github.sha" } });
    }

private:
    const RemoteCatalog &catalog() const { return m_catalogs[m_catalogIndex]; }

    void onCommit(const SkillHttp::Response &response)
    {
        if (!response.isSuccess())
            return finish(std::unexpected(fetchError(response)));
        const auto commit = decodeCommitId(response.body);
        if (!commit)
            return finish(std::unexpected(FetchError::Malformed));
        m_commit = *commit;
        const auto listing = addresses(m_endpoints, catalog(), m_commit).listing;
        if (!listing)
            return catalogDone();
        SkillHttp::get(m_network, *listing, maxListingBytes, this,
            [this](SkillHttp::Response answer) { onListing(std::move(answer)); });
    }

    void onListing(const SkillHttp::Response &response)
    {
        if (!response.isSuccess())
            return finish(std::unexpected(fetchError(response)));
        auto names = decodeDirectoryListing(response.body);
        if (!names)
            return finish(std::unexpected(names.error()));
        names->removeIf([this](const QString &name) { return m_installedSlugs.contains(name.toLower()); });
        for (const QString &name : std::as_const(*names))
            startItem(name);
        if (m_pendingItems == 0)
            catalogDone();
    }

    void startItem(const QString &name)
    {
        const RemoteCatalog &from = catalog();
        if (from.source != SkillSource::Curated && from.source != SkillSource::Anthropic)
            return;
        const bool curated = from.source == SkillSource::Curated;
        const QString rawBase = addresses(m_endpoints, from, m_commit, name).rawBase;
        const QUrl fileURL(rawBase + (curated ? u"agents/openai.yaml"_s : u"SKILL.md"_s), QUrl::StrictMode);
        const auto build = [this, name, from, curated](std::optional<QString> text) {
            m_items.append(curated ? makeCuratedSkillItem(name, from, m_endpoints, m_commit,
                               text ? std::optional(SkillInterfaceMetadata::parse(*text)) : std::nullopt)
                                   : makeAnthropicSkillItem(name, from, m_endpoints, m_commit, text));
        };
        if (!fileURL.isValid()) {
            build(std::nullopt);
            return;
        }
        ++m_pendingItems;
        SkillHttp::get(
            m_network, fileURL, maxDescriptionFileBytes, this, [this, build](const SkillHttp::Response &response) {
                build(response.isSuccess() ? strictUtf8(response.body) : std::nullopt);
                if (--m_pendingItems == 0)
                    catalogDone();
            });
    }

    void catalogDone()
    {
        ++m_catalogIndex;
        nextCatalog();
    }

    void finish(FetchResult result)
    {
        auto done = std::move(m_done);
        deleteLater();
        done(std::move(result));
    }

    QNetworkAccessManager &m_network;
    const GitHubEndpoints m_endpoints;
    const QSet<QString> m_installedSlugs;
    const QList<RemoteCatalog> m_catalogs;
    std::function<void(FetchResult)> m_done;
    qsizetype m_catalogIndex = 0;
    QString m_commit;
    int m_pendingItems = 0;
    QList<SkillLibraryItem> m_items;
};

} // namespace

void fetchRecommendedSkills(QNetworkAccessManager &network, const GitHubEndpoints &endpoints,
    const QSet<QString> &installedSlugs, QObject *context, std::function<void(FetchResult)> done,
    const QList<RemoteCatalog> &catalogs)
{
    auto *fetch = new RecommendedSkillsFetch(network, endpoints, installedSlugs, catalogs, context, std::move(done));
    fetch->nextCatalog();
}

} // namespace RemoteSkillCatalogs
