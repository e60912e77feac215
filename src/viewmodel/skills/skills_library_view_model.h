#pragma once

#include "model/skill_library_item.h"
#include "skills/github_endpoints.h"
#include "skills/remote_skill_installer.h"
#include "viewmodel/skills/skill_list_model.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class InstalledSkillLibrary;
class SkillsLibraryPlatform;

// The state behind the skills library screen: the installed skills of both agents with their
// switches, the recommended skills of the remote catalogs, the search, the loads and the installs.
// A remote install asks the user first: the downloaded skill waits as the pending install (name,
// source, files) until confirmPendingInstall() or cancelPendingInstall().
//
// GUI thread only. The screen makes one for as long as it lives and loads it once
// (loadOnFirstShow); a load or install goes on when the screen is gone only while this object
// lives.
class SkillsLibraryViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // The two sections, narrowed by the search.
    Q_PROPERTY(SkillListModel *installedSkills READ installedSkillsModel CONSTANT)
    Q_PROPERTY(SkillListModel *recommendedSkills READ recommendedSkillsModel CONSTANT)
    Q_PROPERTY(bool isLoadingRecommended READ isLoadingRecommended NOTIFY isLoadingRecommendedChanged)
    Q_PROPERTY(QString loadErrorMessage READ loadErrorMessage NOTIFY loadErrorMessageChanged)
    Q_PROPERTY(QString installStatusMessage READ installStatusMessage NOTIFY installStatusMessageChanged)
    Q_PROPERTY(bool didLoad READ didLoad NOTIFY didLoadChanged)
    // The "Learn more" page; empty when the setting holds no usable address.
    Q_PROPERTY(QUrl learnMoreURL READ learnMoreURL CONSTANT)
    Q_PROPERTY(bool hasLearnMoreURL READ hasLearnMoreURL CONSTANT)
    Q_PROPERTY(bool hasPendingInstall READ hasPendingInstall NOTIFY pendingInstallChanged)
    Q_PROPERTY(QString pendingInstallTitle READ pendingInstallTitle NOTIFY pendingInstallChanged)
    Q_PROPERTY(QString pendingInstallDetail READ pendingInstallDetail NOTIFY pendingInstallChanged)
    // "relative/path (size)" per file, in download order.
    Q_PROPERTY(QStringList pendingInstallFiles READ pendingInstallFiles NOTIFY pendingInstallChanged)

public:
    // Over the process's installed skills, the platform (the window gives the desktop's), and
    // GitHub as the settings name it.
    explicit SkillsLibraryViewModel(SkillsLibraryPlatform &platform, QObject *parent = nullptr);
    SkillsLibraryViewModel(InstalledSkillLibrary &library, SkillsLibraryPlatform &platform,
        const GitHubEndpoints &endpoints, QObject *parent = nullptr);
    ~SkillsLibraryViewModel() override;

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    SkillListModel *installedSkillsModel() const { return m_installedModel; }
    SkillListModel *recommendedSkillsModel() const { return m_recommendedModel; }
    const QList<SkillLibraryItem> &installedSkills() const { return m_installedSkills; }
    const QList<SkillLibraryItem> &recommendedSkills() const { return m_recommendedSkills; }
    const QSet<QString> &enabledSkillIDs() const { return m_enabledSkillIDs; }
    const QSet<QString> &installingSkillIDs() const { return m_installingSkillIDs; }
    bool isLoadingRecommended() const { return m_isLoadingRecommended; }
    QString loadErrorMessage() const { return m_loadErrorMessage; }
    QString installStatusMessage() const { return m_installStatusMessage; }
    bool didLoad() const { return m_didLoad; }
    QUrl learnMoreURL() const;
    bool hasLearnMoreURL() const { return !learnMoreURL().isEmpty(); }
    bool hasPendingInstall() const { return !m_pendingInstalls.isEmpty(); }
    QString pendingInstallTitle() const;
    QString pendingInstallDetail() const;
    QStringList pendingInstallFiles() const;

    // Reloads both lists: the installed ones first (after refreshing the computer-use skill's
    // files), then the recommended ones from the network. `done` runs when both are in.
    void loadSkills(std::function<void()> done = {});
    // The screen was shown: loads the first time only.
    Q_INVOKABLE void loadOnFirstShow();
    Q_INVOKABLE void setSkillEnabled(bool enabled, const QString &itemID);
    // A recommended card's plus button: installs the item (a remote one after the user confirms),
    // or opens its source when it cannot be downloaded. Ignored while that item installs.
    Q_INVOKABLE void installSkill(const QString &itemID);
    Q_INVOKABLE void openSource(const QString &itemID);
    Q_INVOKABLE void openLearnMore();
    Q_INVOKABLE void confirmPendingInstall();
    Q_INVOKABLE void cancelPendingInstall();

    // The items of the list that match the search (trimmed, ignoring case, in display name,
    // summary or slug), in list order; all of them for an empty search.
    QList<SkillLibraryItem> filteredSkills(const QList<SkillLibraryItem> &items) const;
    // The computer-use item, unless a skill of that slug is installed.
    std::optional<SkillLibraryItem> computerUseSkillItem(const QSet<QString> &installedSlugs) const;
    // The fetched items without any named like the computer-use skill, with `computerUse` added,
    // in recommendedOrder.
    static QList<SkillLibraryItem> makeRecommendedSkills(
        const QList<SkillLibraryItem> &fetched, const std::optional<SkillLibraryItem> &computerUse);
    // The computer-use skill first, then SkillLibraryItem::catalogOrder.
    static bool recommendedOrder(const SkillLibraryItem &first, const SkillLibraryItem &second);

Q_SIGNALS:
    void searchQueryChanged();
    void isLoadingRecommendedChanged();
    void loadErrorMessageChanged();
    void installStatusMessageChanged();
    void didLoadChanged();
    void pendingInstallChanged();

private:
    struct PendingInstall {
        SkillLibraryItem item;
        RemoteSkillInstaller::PreparedSkill skill;
    };

    const SkillLibraryItem *findItem(const QString &itemID) const;
    void installComputerUseSkill(const SkillLibraryItem &item);
    void installRemoteSkill(const SkillLibraryItem &item);
    void finishInstall(const QString &itemID, const QString &message, bool reload);
    void showComputerUsePermissions();
    void setInstalled(const QList<SkillLibraryItem> &items);
    void setRecommended(const QList<SkillLibraryItem> &items);
    void setInstalling(const QString &itemID, bool installing);
    void setLoadingRecommended(bool loading);
    void setLoadErrorMessage(const QString &message);
    void setInstallStatusMessage(const QString &message);
    void refreshModels();

    InstalledSkillLibrary &m_library;
    SkillsLibraryPlatform &m_platform;
    const GitHubEndpoints m_endpoints;
    QNetworkAccessManager m_network;
    // The parent of the running fetches and downloads. Declared after the network, so they are
    // gone (their requests aborted, their answers dropped) before the network and the rest of
    // this object go.
    QObject m_jobs;
    SkillListModel *m_installedModel = nullptr;
    SkillListModel *m_recommendedModel = nullptr;

    QString m_searchQuery;
    QList<SkillLibraryItem> m_installedSkills;
    QList<SkillLibraryItem> m_recommendedSkills;
    QSet<QString> m_enabledSkillIDs;
    QSet<QString> m_installingSkillIDs;
    bool m_isLoadingRecommended = false;
    QString m_loadErrorMessage;
    QString m_installStatusMessage;
    bool m_didLoad = false;
    QList<PendingInstall> m_pendingInstalls; // the first is the one shown
    quint64 m_startedLoads = 0; // a load's results count only while it is the latest
};
