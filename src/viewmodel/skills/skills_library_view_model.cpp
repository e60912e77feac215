#include "viewmodel/skills/skills_library_view_model.h"

#include "platform/preferences.h"
#include "skills/installed_skill_library.h"
#include "skills/remote_skill_catalogs.h"
#include "skills/skill_icons.h"
#include "viewmodel/skills/skills_library_platform.h"
#include "viewmodel/skills/skills_logging.h"

#include <algorithm>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcSkillsLibrary, "SkillsLibrary", "CORVANE_SKILLS_DEBUG")

SkillsLibraryViewModel::SkillsLibraryViewModel(SkillsLibraryPlatform &platform, QObject *parent)
    : SkillsLibraryViewModel(InstalledSkillLibrary::shared(), platform, GitHubEndpoints::fromSettings(), parent)
{ }

SkillsLibraryViewModel::SkillsLibraryViewModel(
    InstalledSkillLibrary &library, SkillsLibraryPlatform &platform, const GitHubEndpoints &endpoints, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_platform(platform)
    , m_endpoints(endpoints)
    , m_installedModel(new SkillListModel(this))
    , m_recommendedModel(new SkillListModel(this))
{ }

SkillsLibraryViewModel::~SkillsLibraryViewModel() = default;

void SkillsLibraryViewModel::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged();
    refreshModels();
}

QUrl SkillsLibraryViewModel::learnMoreURL() const
{
    const QString stored = Preferences::instance().value(Preferences::skillsLearnMoreAddress);
    const QUrl url(stored.isEmpty() ? u"https://developers.openai.com/codex/skills"_s : stored, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "https"_L1 || url.scheme() == "http"_L1) ? url : QUrl();
}

void SkillsLibraryViewModel::loadSkills(std::function<void()> done)
{
    const quint64 load = ++m_startedLoads;
    // The computer-use skill's files are rewritten only where its runtime can serve them.
    const auto refresh = m_platform.computerUseRuntime() == SkillsLibraryPlatform::ComputerUseRuntime::Ready
        ? InstalledSkillLibrary::Refresh::ComputerUseSkillFirst
        : InstalledSkillLibrary::Refresh::ScanOnly;
    m_library.reload(refresh, this, [this, load, done = std::move(done)] {
        if (load != m_startedLoads) {
            if (done)
                done();
            return;
        }
        setInstalled(m_library.installedSkills());
        setLoadingRecommended(true);
        setLoadErrorMessage({});
        QSet<QString> slugs;
        for (const SkillLibraryItem &item : m_installedSkills)
            slugs.insert(item.slug);
        RemoteSkillCatalogs::fetchRecommendedSkills(m_network, m_endpoints, slugs, &m_jobs,
            [this, load, slugs, done](RemoteSkillCatalogs::FetchResult fetched) {
                if (load == m_startedLoads) {
                    if (!fetched) {
                        qCWarning(lcSkillsLibrary)
                            << "recommended skills not loaded:" << RemoteSkillCatalogs::userMessage(fetched.error());
                        setLoadErrorMessage(u"Could not load recommended skills from GitHub."_s);
                    }
                    setRecommended(makeRecommendedSkills(
                        fetched.value_or(QList<SkillLibraryItem>{}), computerUseSkillItem(slugs)));
                    setLoadingRecommended(false);
                }
                if (done)
                    done();
            });
    });
}

void SkillsLibraryViewModel::loadOnFirstShow()
{
    if (m_didLoad)
        return;
    m_didLoad = true;
    Q_EMIT didLoadChanged();
    loadSkills();
}

void SkillsLibraryViewModel::setSkillEnabled(bool enabled, const QString &itemID)
{
    if (!enabled) {
        if (m_enabledSkillIDs.remove(itemID))
            refreshModels();
        return;
    }
    m_enabledSkillIDs.insert(itemID);
    refreshModels();
    if (const SkillLibraryItem *item = findItem(itemID); item && isComputerUseSlug(item->slug))
        showComputerUsePermissions();
}

void SkillsLibraryViewModel::openSource(const QString &itemID)
{
    if (const SkillLibraryItem *item = findItem(itemID); item && item->sourceURL)
        m_platform.openURL(*item->sourceURL);
}

void SkillsLibraryViewModel::openLearnMore()
{
    if (const QUrl url = learnMoreURL(); !url.isEmpty())
        m_platform.openURL(url);
}

QList<SkillLibraryItem> SkillsLibraryViewModel::filteredSkills(const QList<SkillLibraryItem> &items) const
{
    const QString query = m_searchQuery.trimmed().toLower();
    if (query.isEmpty())
        return items;
    QList<SkillLibraryItem> matching;
    for (const SkillLibraryItem &item : items) {
        if (item.displayName.toLower().contains(query) || item.summary.toLower().contains(query)
            || item.slug.toLower().contains(query))
            matching.append(item);
    }
    return matching;
}

std::optional<SkillLibraryItem> SkillsLibraryViewModel::computerUseSkillItem(const QSet<QString> &installedSlugs) const
{
    if (std::ranges::any_of(installedSlugs, isComputerUseSlug))
        return std::nullopt;
    SkillLibraryItem item;
    item.id = u"local-bridge:computer-use"_s;
    item.slug = u"computer-use"_s;
    item.displayName = u"Computer Use"_s;
    switch (m_platform.computerUseRuntime()) {
    case SkillsLibraryPlatform::ComputerUseRuntime::Ready:
        item.summary = u"Control desktop apps from Claude using Corvane's local Computer Use MCP runtime."_s;
        break;
    case SkillsLibraryPlatform::ComputerUseRuntime::NeedsPython:
        item.summary = u"Install Corvane local Computer Use runtime (requires Python 3)."_s;
        break;
    case SkillsLibraryPlatform::ComputerUseRuntime::TurnedOff:
        item.summary
            = u"Computer use is turned off. Turn on \u201cAllow computer use\u201d in Settings to install it."_s;
        break;
    case SkillsLibraryPlatform::ComputerUseRuntime::Unavailable:
        item.summary = u"The computer-use runtime could not be prepared."_s;
        break;
    }
    item.iconURL = SkillIcons::localSkillIconURL(item.slug);
    if (const auto runtime = m_platform.computerUseRuntimeDirectory())
        item.sourceURL = QUrl::fromLocalFile(*runtime);
    item.source = SkillSource::LocalBridge;
    return item;
}

QList<SkillLibraryItem> SkillsLibraryViewModel::makeRecommendedSkills(
    const QList<SkillLibraryItem> &fetched, const std::optional<SkillLibraryItem> &computerUse)
{
    QList<SkillLibraryItem> items;
    std::ranges::copy_if(
        fetched, std::back_inserter(items), [](const SkillLibraryItem &item) { return !isComputerUseSlug(item.slug); });
    if (computerUse)
        items.append(*computerUse);
    std::ranges::stable_sort(items, &SkillsLibraryViewModel::recommendedOrder);
    return items;
}

bool SkillsLibraryViewModel::recommendedOrder(const SkillLibraryItem &first, const SkillLibraryItem &second)
{
    const bool firstIsComputerUse = isComputerUseSlug(first.slug);
    if (firstIsComputerUse != isComputerUseSlug(second.slug))
        return firstIsComputerUse;
    return SkillLibraryItem::catalogOrder(first, second);
}

const SkillLibraryItem *SkillsLibraryViewModel::findItem(const QString &itemID) const
{
    for (const QList<SkillLibraryItem> *list : { &m_installedSkills, &m_recommendedSkills }) {
        const auto found = std::ranges::find(*list, itemID, &SkillLibraryItem::id);
        if (found != list->end())
            return &*found;
    }
    return nullptr;
}

void SkillsLibraryViewModel::setInstalled(const QList<SkillLibraryItem> &items)
{
    m_installedSkills = items;
    m_enabledSkillIDs.clear();
    for (const SkillLibraryItem &item : items)
        m_enabledSkillIDs.insert(item.id);
    refreshModels();
}

void SkillsLibraryViewModel::setRecommended(const QList<SkillLibraryItem> &items)
{
    m_recommendedSkills = items;
    refreshModels();
}

void SkillsLibraryViewModel::setInstalling(const QString &itemID, bool installing)
{
    if (installing)
        m_installingSkillIDs.insert(itemID);
    else
        m_installingSkillIDs.remove(itemID);
    refreshModels();
}

void SkillsLibraryViewModel::setLoadingRecommended(bool loading)
{
    if (std::exchange(m_isLoadingRecommended, loading) != loading)
        Q_EMIT isLoadingRecommendedChanged();
}

void SkillsLibraryViewModel::setLoadErrorMessage(const QString &message)
{
    if (std::exchange(m_loadErrorMessage, message) != message)
        Q_EMIT loadErrorMessageChanged();
}

void SkillsLibraryViewModel::setInstallStatusMessage(const QString &message)
{
    if (std::exchange(m_installStatusMessage, message) != message)
        Q_EMIT installStatusMessageChanged();
}

void SkillsLibraryViewModel::refreshModels()
{
    for (auto [model, items] :
        { std::pair{ m_installedModel, &m_installedSkills }, std::pair{ m_recommendedModel, &m_recommendedSkills } }) {
        model->setStates(m_enabledSkillIDs, m_installingSkillIDs);
        model->setItems(filteredSkills(*items));
    }
}
