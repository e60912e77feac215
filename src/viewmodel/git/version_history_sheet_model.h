#pragma once

#include "viewmodel/git/git_commit_list_model.h"
#include "viewmodel/git/git_view_client.h"

#include <QObject>

#include <optional>

// The version history sheet's state: the commits, the one selected and the checkout of it. One
// model lives as long as one presentation of the sheet; a checkout goes on when the sheet closes.
class VersionHistorySheetModel : public GitViewClient
{
    Q_OBJECT
    Q_PROPERTY(GitCommitListModel *commits READ commits CONSTANT)
    Q_PROPERTY(QString selectedCommitHash READ selectedCommitHashText WRITE selectCommit NOTIFY changed)
    Q_PROPERTY(QString checkoutError READ checkoutError NOTIFY changed)
    Q_PROPERTY(bool isCheckingOut READ isCheckingOut NOTIFY changed)
    Q_PROPERTY(bool hasRepository READ hasRepository NOTIFY changed)
    Q_PROPERTY(QString repositoryRoot READ repositoryRoot NOTIFY changed)
    Q_PROPERTY(bool isLoadingGitData READ isLoadingGitData NOTIFY changed)
    Q_PROPERTY(bool canGoToSelectedVersion READ canGoToSelectedVersion NOTIFY changed)

public:
    explicit VersionHistorySheetModel(QObject *parent = nullptr);

    GitCommitListModel *commits() { return &m_commits; }

    const std::optional<QString> &selectedCommitHash() const { return m_selectedCommitHash; }
    QString selectedCommitHashText() const { return m_selectedCommitHash.value_or(QString()); }
    // An empty hash clears the selection.
    void selectCommit(const QString &hash);
    QString checkoutError() const { return m_checkoutError; }
    bool isCheckingOut() const { return m_isCheckingOut; }
    bool hasRepository() const;
    QString repositoryRoot() const;
    bool isLoadingGitData() const;
    bool canGoToSelectedVersion() const;

    // The sheet came on screen: read the repository again and select the newest commit at hand.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void reload();
    // Checks the selected commit out, detached; closes the sheet when that succeeded.
    Q_INVOKABLE void goToSelectedVersion();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void dismissRequested();

protected:
    void attach(GitPanelViewModel *controller) override;

private:
    void repositoryChanged();

    GitCommitListModel m_commits;
    QList<GitCommit> m_seenCommits;
    std::optional<QString> m_selectedCommitHash;
    QString m_checkoutError;
    bool m_isCheckingOut = false;
};
