#pragma once

#include "viewmodel/git/git_branch_list_model.h"
#include "viewmodel/git/git_view_client.h"
#include "viewmodel/git/next_step_list_model.h"

#include <QObject>

// The GitHub sheet's state and flows: initialise a repository, pick, switch and create branches,
// and commit with the chosen next step. One model lives as long as one presentation of the sheet.
// Each flow refuses to start while another runs; what it starts goes on when the sheet closes.
class GitHubSheetModel : public GitViewClient
{
    Q_OBJECT
    Q_PROPERTY(GitBranchListModel *branches READ branches CONSTANT)
    Q_PROPERTY(NextStepListModel *steps READ steps CONSTANT)

    Q_PROPERTY(bool includeUnstaged READ includeUnstaged WRITE setIncludeUnstaged NOTIFY changed)
    Q_PROPERTY(QString commitMessage READ commitMessage WRITE setCommitMessage NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString selectedNextStep READ selectedNextStepRaw NOTIFY changed)
    Q_PROPERTY(bool isCommitting READ isCommitting NOTIFY changed)
    Q_PROPERTY(bool showsBranchList READ showsBranchList NOTIFY changed)
    Q_PROPERTY(QString branchSearchText READ branchSearchText WRITE setBranchSearchText NOTIFY changed)
    Q_PROPERTY(bool isSwitchingBranch READ isSwitchingBranch NOTIFY changed)
    Q_PROPERTY(bool showsNewBranchField READ showsNewBranchField NOTIFY changed)
    Q_PROPERTY(QString newBranchName READ newBranchName WRITE setNewBranchName NOTIFY changed)
    Q_PROPERTY(bool isCreatingBranch READ isCreatingBranch NOTIFY changed)
    Q_PROPERTY(bool isInitializingRepository READ isInitializingRepository NOTIFY changed)

    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool hasRepository READ hasRepository NOTIFY changed)
    Q_PROPERTY(bool isLoadingGitData READ isLoadingGitData NOTIFY changed)
    Q_PROPERTY(QString repositoryDisplayName READ repositoryDisplayName NOTIFY changed)
    Q_PROPERTY(QString branchDisplayName READ branchDisplayName NOTIFY changed)
    Q_PROPERTY(QString targetFolderPath READ targetFolderPath NOTIFY changed)
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY changed)
    Q_PROPERTY(bool canInitialize READ canInitialize NOTIFY changed)
    Q_PROPERTY(bool showsBranchesLoading READ showsBranchesLoading NOTIFY changed)
    Q_PROPERTY(QString emptyBranchListText READ emptyBranchListText NOTIFY changed)
    Q_PROPERTY(bool canCreateBranch READ canCreateBranch NOTIFY changed)
    Q_PROPERTY(QString summaryFilesText READ summaryFilesText NOTIFY changed)
    Q_PROPERTY(QString summaryAdditionsText READ summaryAdditionsText NOTIFY changed)
    Q_PROPERTY(QString summaryDeletionsText READ summaryDeletionsText NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    // Empty unless a merge is in progress or paths are unmerged: says which, naming the paths.
    Q_PROPERTY(QString mergeText READ mergeText NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)

public:
    explicit GitHubSheetModel(QObject *parent = nullptr);

    GitBranchListModel *branches() { return &m_branches; }
    NextStepListModel *steps() { return &m_steps; }

    bool includeUnstaged() const { return m_includeUnstaged; }
    void setIncludeUnstaged(bool include);
    QString commitMessage() const { return m_commitMessage; }
    void setCommitMessage(const QString &message);
    QString errorText() const { return m_errorText; }
    GitHubNextStep selectedNextStep() const { return m_selectedNextStep; }
    QString selectedNextStepRaw() const { return rawValue(m_selectedNextStep); }
    bool isCommitting() const { return m_isCommitting; }
    bool showsBranchList() const { return m_showsBranchList; }
    QString branchSearchText() const { return m_branchSearchText; }
    void setBranchSearchText(const QString &text);
    bool isSwitchingBranch() const { return m_isSwitchingBranch; }
    bool showsNewBranchField() const { return m_showsNewBranchField; }
    QString newBranchName() const { return m_newBranchName; }
    void setNewBranchName(const QString &name);
    bool isCreatingBranch() const { return m_isCreatingBranch; }
    bool isInitializingRepository() const { return m_isInitializingRepository; }

    bool isBusy() const;
    bool hasRepository() const;
    bool isLoadingGitData() const;
    QString repositoryDisplayName() const;
    QString branchDisplayName() const;
    QString targetFolderPath() const;
    QString unavailableReason() const;
    bool canInitialize() const;
    bool showsBranchesLoading() const;
    QString emptyBranchListText() const;
    bool canCreateBranch() const;
    QString summaryFilesText() const;
    QString summaryAdditionsText() const;
    QString summaryDeletionsText() const;
    QString caption() const;
    QString mergeText() const;
    bool canContinue() const;

    // The sheet came on screen: read the repository again and preset the switch and the step from
    // what is known now.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void initializeRepository();
    Q_INVOKABLE void toggleBranchList();
    Q_INVOKABLE void switchBranch(const QString &name);
    Q_INVOKABLE void showNewBranchField();
    Q_INVOKABLE void createBranch();
    // By the step's raw value; an unavailable step, or any while busy, is not taken.
    Q_INVOKABLE void selectStep(const QString &step);
    // Commits, then pushes and opens the pull request as the selected step asks, each only after
    // the one before succeeded; closes the sheet when all did.
    Q_INVOKABLE void continueWithSelectedStep();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void dismissRequested();

protected:
    void attach(GitPanelViewModel *controller) override;

private:
    void repositoryChanged();
    void update();
    GitActions::RepositoryState repositoryState() const;
    void finishSequence(const std::optional<QString> &message);

    GitBranchListModel m_branches;
    NextStepListModel m_steps;

    bool m_includeUnstaged = true;
    QString m_commitMessage;
    QString m_errorText;
    GitHubNextStep m_selectedNextStep = GitHubNextStep::Commit;
    bool m_isCommitting = false;
    bool m_showsBranchList = false;
    QString m_branchSearchText;
    bool m_isSwitchingBranch = false;
    bool m_showsNewBranchField = false;
    QString m_newBranchName;
    bool m_isCreatingBranch = false;
    bool m_isInitializingRepository = false;
    // The push and pull-request availability last seen: a change of it puts an unavailable
    // selected step back to "Commit".
    std::pair<bool, bool> m_seenPushAvailability{ false, false };
};
