#include "test_repository.h"
#include "test_window.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/threads/threads.h"
#include "wait_until.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ClaudeThreadFolder folderWithThread(const QString &projectPath, const QString &threadID, const QDateTime &modifiedAt)
{
    ClaudeThreadSummary thread;
    thread.id = threadID;
    thread.sessionID = threadID;
    thread.projectPath = projectPath;
    thread.modifiedAt = modifiedAt;
    return { projectPath, u"Project"_s, projectPath, { thread } };
}

// The window's git as its view model follows the window, without any view: the test sets the
// window's state through its features' operations.
class SourceControlFollow : public testing::Test
{
protected:
    SourceControlFollow()
    {
        repo.write(u"notes.txt"_s, "one\n");
        repo.commitAll(u"First"_s);
        other.write(u"other.txt"_s, "other\n");
        other.commitAll(u"Other"_s);
    }
    ~SourceControlFollow() override { settleBackgroundWork(); }

    const GitRepositoryView &shown() const { return git.state().repository.get(); }
    QString projectPath() const { return git.state().projectPath; }
    QString repositoryRoot() const { return shown().repositoryRoot.value_or(QString()); }
    bool isLoading() const { return shown().isLoadingGitData; }
    bool settled()
    {
        return waitUntil([&] {
            QCoreApplication::processEvents();
            return !isLoading();
        });
    }
    void signIn() { vm.sessionFeature().setAuthState(ClaudeAuth::Authenticated{}); }

    TestRepository repo;
    TestRepository other{ u"other"_s };
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    SourceControl &git = vm.sourceControl();
};

} // namespace

// The folder is the selected thread's, else the new chat's chosen project, else the first listed;
// git is read only while signed in, whenever the folder or the conversation on show changes.
TEST_F(SourceControlFollow, FollowsTheWindowsProjectFolderWhileSignedIn)
{
    EXPECT_EQ(projectPath(), QString());

    vm.threadsFeature().showLoadedList({ folderWithThread(other.root(), u"T1"_s, ports.clock->now()) });
    EXPECT_EQ(projectPath(), other.root());
    vm.conversationFeature().setActiveFolder(repo.root());
    EXPECT_EQ(projectPath(), repo.root());
    EXPECT_FALSE(isLoading());

    signIn();
    EXPECT_TRUE(isLoading());
    ASSERT_TRUE(settled());
    EXPECT_EQ(repositoryRoot(), repo.root());

    vm.conversationFeature().setSelectedThreadID(u"T1"_s);
    EXPECT_EQ(projectPath(), other.root());
    ASSERT_TRUE(settled());
    EXPECT_EQ(repositoryRoot(), other.root());

    vm.conversationFeature().setSelectedThreadID(std::nullopt);
    EXPECT_EQ(projectPath(), repo.root());
    ASSERT_TRUE(settled());
    // Another conversation in the same folder reads it again, too.
    vm.threadsFeature().startNewThread(repo.root());
    EXPECT_TRUE(isLoading());
    ASSERT_TRUE(settled());
    EXPECT_EQ(repositoryRoot(), repo.root());
}

// A window with no folder at all (none remembered, none listed) shows no repository, and asks git
// nothing: not even when the process was started inside a repository.
TEST_F(SourceControlFollow, WithoutAFolderNoRepositoryIsReadNotEvenTheWorkingFolders)
{
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(repo.root()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(startedIn); });
    vm.sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
    vm.threadsFeature().reloadSessions();
    ASSERT_TRUE(waitUntil([&] { return !vm.sessionFeature().state().isRefreshing.get(); }));
    ASSERT_TRUE(vm.threadsFeature().state().folders.get().isEmpty());
    EXPECT_TRUE(vm.conversationFeature().state().isComposingNewThread.get());
    EXPECT_EQ(vm.conversationFeature().state().activeFolderProjectPath.get().value_or(QString()), QString());
    EXPECT_EQ(projectPath(), QString());
    ASSERT_TRUE(settled());
    EXPECT_EQ(repositoryRoot(), QString());
    EXPECT_EQ(shown().unavailableReason, u"No Git repository selected."_s);
}

// The git's status texts are the window's status line (the same text again too), a checkout
// reloads the window's sessions, the window's runs drive the run clocks, a run's edits, as the runs
// feature reports them, are read once after the burst, and signing out forgets the repository.
TEST_F(SourceControlFollow, SpeaksThroughTheWindowFollowsItsRunsAndResetsOnSignOut)
{
    vm.conversationFeature().setActiveFolder(repo.root());
    signIn();
    ASSERT_TRUE(settled());
    ASSERT_EQ(repositoryRoot(), repo.root());

    for (int copy = 0; copy < 2; ++copy) {
        vm.session()->setStatusText(u"Ready"_s);
        git.copyGitFileDiff(u"notes.txt"_s);
        ASSERT_TRUE(waitUntil([&] { return vm.session()->statusText() == u"No diff to copy"_s; }));
    }

    const QString first = repo.head();
    repo.write(u"notes.txt"_s, "one\ntwo\n");
    repo.commitAll(u"Second"_s);
    QStringList statusLine;
    QObject::connect(vm.session(), &SessionViewModel::statusTextChanged, vm.session(),
        [&] { statusLine.append(vm.session()->statusText()); });
    auto checkout = git.checkoutGitCommit(first);
    ASSERT_TRUE(waitUntil([&] { return checkout.isFinished(); }));
    EXPECT_EQ(statusLine.value(0), u"Checking out "_s + first.left(8) + u"..."_s);
    EXPECT_EQ(statusLine.value(1), u"Checked out "_s + first.left(8));
    EXPECT_TRUE(statusLine.mid(2).contains(u"Loading recent sessions..."_s)) << statusLine.join(u", "_s).toStdString();

    ASSERT_TRUE(settled());
    vm.activityFeature().setGenerating(true);
    EXPECT_TRUE(git.state().isRunActive);
    ports.clock->advance(GitRefreshScheduler::runRefreshPeriod);
    EXPECT_TRUE(isLoading());
    ASSERT_TRUE(settled());
    // The run changes a file and its stream reports the edit, three times in a burst: the
    // repository is read once, after the burst, and shows the file changed.
    ASSERT_TRUE(shown().diffFiles.isEmpty());
    repo.write(u"notes.txt"_s, "one\nwritten by the run\n");
    for (int edit = 0; edit < 3; ++edit)
        Q_EMIT vm.runsFeature().filesEdited();
    ports.clock->advance(GitRefreshScheduler::editDebounceDelay - std::chrono::milliseconds(1));
    EXPECT_FALSE(isLoading());
    ports.clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(isLoading());
    ASSERT_TRUE(settled());
    ASSERT_EQ(shown().diffFiles.size(), 1);
    EXPECT_EQ(shown().diffFiles.first().path, u"notes.txt"_s);
    vm.activityFeature().setGenerating(false);
    EXPECT_FALSE(git.state().isRunActive);
    EXPECT_TRUE(isLoading());
    ASSERT_TRUE(settled());

    vm.activityFeature().setGenerating(true);
    vm.sessionFeature().setAuthState(ClaudeAuth::Unauthenticated{ u"signed out"_s });
    EXPECT_EQ(repositoryRoot(), QString());
    EXPECT_EQ(shown().unavailableReason, u"No Git repository selected."_s);
    EXPECT_TRUE(shown().diffFiles.isEmpty());
    EXPECT_FALSE(git.state().isRunActive);
    vm.activityFeature().setGenerating(false);
    vm.conversationFeature().setActiveFolder(other.root());
    ports.clock->advance(std::chrono::minutes(1));
    EXPECT_FALSE(isLoading());
}
