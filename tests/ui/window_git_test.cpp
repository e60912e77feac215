#include "test_repository.h"
#include "test_window.h"
#include "ui/shell/window_git.h"
#include "viewmodel/runs/runs.h"
#include "wait_until.h"
#include "writable_state.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ClaudeThreadFolder folderWithThread(const QString &projectPath, const QString &threadID)
{
    ClaudeThreadSummary thread;
    thread.id = threadID;
    thread.sessionID = threadID;
    thread.projectPath = projectPath;
    return { projectPath, u"Project"_s, projectPath, { thread } };
}

// The window's git over a view model whose state the test sets as the window's parts would.
class WindowGitTest : public testing::Test
{
protected:
    WindowGitTest()
    {
        repo.write(u"notes.txt"_s, "one\n");
        repo.commitAll(u"First"_s);
        other.write(u"other.txt"_s, "other\n");
        other.commitAll(u"Other"_s);
    }
    ~WindowGitTest() override
    {
        windowGit.setViewModel(nullptr);
        settleBackgroundWork();
    }

    GitEngineController &git() const { return *windowGit.controller(); }
    bool settled()
    {
        return waitUntil([&] {
            QCoreApplication::processEvents();
            return !git().isLoadingGitData();
        });
    }
    void signIn() { WritableState(vm).session.authState.set(ClaudeAuth::Authenticated{}); }

    TestRepository repo;
    TestRepository other{ u"other"_s };
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    WindowGit windowGit;
};

} // namespace

// The folder is the selected thread's, else the new chat's chosen project, else the first listed;
// git is read only while signed in, whenever the folder or the conversation on show changes.
TEST_F(WindowGitTest, FollowsTheWindowsProjectFolderWhileSignedIn)
{
    windowGit.setViewModel(&vm);
    ASSERT_TRUE(windowGit.controller());
    EXPECT_EQ(git().projectPath(), QString());

    WritableState(vm).sidebar.folders.set({ folderWithThread(other.root(), u"T1"_s) });
    EXPECT_EQ(git().projectPath(), other.root());
    WritableState(vm).conversation.activeFolderProjectPath.set(repo.root());
    EXPECT_EQ(git().projectPath(), repo.root());
    EXPECT_FALSE(git().isLoadingGitData());

    signIn();
    EXPECT_TRUE(git().isLoadingGitData());
    ASSERT_TRUE(settled());
    EXPECT_EQ(git().repositoryRootText(), repo.root());

    WritableState(vm).conversation.selectedThreadID.set(u"T1"_s);
    EXPECT_EQ(git().projectPath(), other.root());
    ASSERT_TRUE(settled());
    EXPECT_EQ(git().repositoryRootText(), other.root());

    WritableState(vm).conversation.selectedThreadID.set(std::nullopt);
    EXPECT_EQ(git().projectPath(), repo.root());
    ASSERT_TRUE(settled());
    // Another conversation in the same folder reads it again, too.
    WritableState(vm).conversation.activeComposingContextID.set(QUuid::createUuid());
    EXPECT_TRUE(git().isLoadingGitData());
    ASSERT_TRUE(settled());
    EXPECT_EQ(git().repositoryRootText(), repo.root());
}

// A window with no folder at all (none remembered, none listed) shows no repository, and asks git
// nothing: not even when the process was started inside a repository.
TEST_F(WindowGitTest, WithoutAFolderNoRepositoryIsReadNotEvenTheWorkingFolders)
{
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(repo.root()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(startedIn); });
    windowGit.setViewModel(&vm);
    vm.sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
    vm.threadsFeature().reloadSessions();
    ASSERT_TRUE(waitUntil([&] { return !WritableState(vm).session.isRefreshing.get(); }));
    ASSERT_TRUE(WritableState(vm).sidebar.folders.get().isEmpty());
    EXPECT_TRUE(WritableState(vm).conversation.isComposingNewThread.get());
    EXPECT_EQ(WritableState(vm).conversation.activeFolderProjectPath.get().value_or(QString()), QString());
    EXPECT_EQ(git().projectPath(), QString());
    ASSERT_TRUE(settled());
    EXPECT_EQ(git().repositoryRootText(), QString());
    EXPECT_EQ(git().state().unavailableReason, u"No Git repository selected."_s);
}

// The controller's status texts are the window's status line (the same text again too), a
// checkout reloads the window's sessions, the window's runs drive the run clocks, and signing out
// forgets the repository.
TEST_F(WindowGitTest, SpeaksThroughTheWindowAndResetsOnSignOut)
{
    WritableState(vm).conversation.activeFolderProjectPath.set(repo.root());
    signIn();
    windowGit.setViewModel(&vm);
    ASSERT_TRUE(settled());
    ASSERT_EQ(git().repositoryRootText(), repo.root());

    for (int copy = 0; copy < 2; ++copy) {
        vm.session()->setStatusText(u"Ready"_s);
        git().copyGitFileDiff(u"notes.txt"_s);
        ASSERT_TRUE(waitUntil([&] { return vm.session()->statusText() == u"No diff to copy"_s; }));
    }

    const QString first = repo.head();
    repo.write(u"notes.txt"_s, "one\ntwo\n");
    repo.commitAll(u"Second"_s);
    QStringList statusLine;
    QObject::connect(vm.session(), &SessionViewModel::statusTextChanged, vm.session(),
        [&] { statusLine.append(vm.session()->statusText()); });
    auto checkout = git().checkoutGitCommit(first);
    ASSERT_TRUE(waitUntil([&] { return checkout.isFinished(); }));
    EXPECT_EQ(statusLine.value(0), u"Checking out "_s + first.left(8) + u"..."_s);
    EXPECT_EQ(statusLine.value(1), u"Checked out "_s + first.left(8));
    EXPECT_TRUE(statusLine.mid(2).contains(u"Loading recent sessions..."_s)) << statusLine.join(u", "_s).toStdString();

    ASSERT_TRUE(settled());
    WritableState(vm).activity.isAssistantGenerating.set(true);
    EXPECT_TRUE(git().isRunActive());
    ports.clock->advance(GitRefreshScheduler::runRefreshPeriod);
    EXPECT_TRUE(git().isLoadingGitData());
    ASSERT_TRUE(settled());
    // A run's edits, as the stream's handler reports them, are read once after the burst.
    for (int edit = 0; edit < 3; ++edit)
        Q_EMIT vm.runsFeature().filesEdited();
    ports.clock->advance(GitRefreshScheduler::editDebounceDelay - std::chrono::milliseconds(1));
    EXPECT_FALSE(git().isLoadingGitData());
    ports.clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(git().isLoadingGitData());
    ASSERT_TRUE(settled());
    WritableState(vm).activity.isAssistantGenerating.set(false);
    EXPECT_FALSE(git().isRunActive());
    EXPECT_TRUE(git().isLoadingGitData());
    ASSERT_TRUE(settled());

    WritableState(vm).activity.isAssistantGenerating.set(true);
    WritableState(vm).session.authState.set(ClaudeAuth::Unauthenticated{ u"signed out"_s });
    EXPECT_EQ(git().repositoryRootText(), QString());
    EXPECT_EQ(git().state().unavailableReason, u"No Git repository selected."_s);
    EXPECT_FALSE(git().isRunActive());
    WritableState(vm).activity.isAssistantGenerating.set(false);
    WritableState(vm).conversation.activeFolderProjectPath.set(other.root());
    ports.clock->advance(std::chrono::minutes(1));
    EXPECT_FALSE(git().isLoadingGitData());
}
