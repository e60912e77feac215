#include "../git/path_override.h"
#include "edited_repository_window.h"
#include "git/run_file_diffs.h"
#include "model/raw_enum.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/threads/threads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A window whose project is a repository with notes.txt committed (and a staged change in
// staged.txt), where the real `claude` against the mock rewrites notes.txt and creates new.txt.
class RunChangesLive : public EditedRepositoryWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startInRepository());
        // A change the user staged, which undo and redo leave alone.
        ASSERT_NO_FATAL_FAILURE(write(u"staged.txt"_s, "one\n"));
        git({ u"add"_s, u"staged.txt"_s });
        git({ u"commit"_s, u"-qm"_s, u"staged"_s });
        ASSERT_NO_FATAL_FAILURE(write(u"staged.txt"_s, "one\ntwo\n"));
        git({ u"add"_s, u"staged.txt"_s });
        // The window's git reads the repository once its staged change is made.
        m_vm->sourceControl().refreshGitState();
        ASSERT_TRUE(waitUntil([&] { return shownRepository().repositoryRoot && !shownRepository().isLoadingGitData; }));
        m_vm->services().clipboard->setWriter([this](const QString &text) {
            clipboard.append(text);
            return true;
        });
    }

    const GitRepositoryView &shownRepository() const { return m_vm->sourceControl().state().repository.get(); }

    bool waitForIdle()
    {
        return waitUntil([&] {
            return m_vm->runChanges().state().runChangeActionInFlightByRunID.get().isEmpty()
                && BackgroundJob::running() == 0;
        });
    }

    QStringList clipboard;
};

TEST_F(RunChangesLive, TheRunsDiffsCopyUndoAndRedo)
{
    const std::optional<AgentRunRecord> run = runTheEdit();
    ASSERT_TRUE(run);
    ASSERT_EQ(read(u"notes.txt"_s), "alpha\ngamma\n");
    ASSERT_EQ(read(u"new.txt"_s), "fresh\n");
    const QString stagedBefore = git({ u"diff"_s, u"--cached"_s });
    GitViewModel &face = *m_vm->git();

    // Each file's diff is there for the run card, from the run or from git.
    const QString notes = m_project + u"/notes.txt"_s;
    const QString created = m_project + u"/new.txt"_s;
    for (const QString &path : { notes, created }) {
        face.loadRunFileDiff(
            run->runID, path, run->diffBaselineRef.value_or(QString()), run->diffFinalRef.value_or(QString()));
        const QString key = RunFileDiffs::runFileKey(run->runID, path);
        ASSERT_TRUE(waitUntil([&] { return !face.runDiffLinesByKey().value(key).isEmpty(); })) << path.toStdString();
    }
    QStringList notesRows;
    for (const GitDiffLine &line : face.runDiffLinesByKey().value(RunFileDiffs::runFileKey(run->runID, notes)))
        notesRows.append(line.text);
    EXPECT_TRUE(notesRows.contains(u"beta"_s) && notesRows.contains(u"gamma"_s)) << notesRows.join(u'|').toStdString();

    // Copy: the unified diff between the run's refs on the clipboard, and the copied mark. A second
    // click while the first copy runs does nothing more.
    bool marked = false;
    QObject::connect(&face, &GitViewModel::diffCopiedKeysChanged, &face,
        [&] { marked = marked || face.diffCopiedKeys().contains(RunFileDiffs::diffCopyKey(notes, run->runID)); });
    face.copyRunFileDiff(run->runID, notes);
    face.copyRunFileDiff(run->runID, notes);
    ASSERT_TRUE(waitUntil([&] { return !clipboard.isEmpty() && BackgroundJob::running() == 0; }));
    ASSERT_EQ(clipboard.size(), 1);
    EXPECT_TRUE(clipboard[0].contains(u"-beta"_s) && clipboard[0].contains(u"+gamma"_s)) << clipboard[0].toStdString();
    EXPECT_TRUE(marked);
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Copied diff for notes.txt"_s);

    // Undo, asked twice: it runs once, both files go back (the new one removed), the index stays.
    // The face announces the action as it starts and as it ends, and its notices.
    QSignalSpy applying(&face, &GitViewModel::isApplyingGitBulkActionChanged);
    QSignalSpy inFlight(&face, &GitViewModel::runChangeActionsChanged);
    QSignalSpy notices(&face, &GitViewModel::runChangeNoticesChanged);
    face.applyRunChangeAction(u"undo"_s, run->runID);
    EXPECT_EQ(face.runChangeActionsInFlight().value(run->runID).toString(), u"undo"_s);
    EXPECT_TRUE(face.isApplyingGitBulkAction());
    face.applyRunChangeAction(u"undo"_s, run->runID);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Changes undone. Redo available."_s);
    EXPECT_FALSE(face.isApplyingGitBulkAction());
    EXPECT_EQ(applying.count(), 2);
    EXPECT_EQ(inFlight.count(), 2);
    EXPECT_EQ(notices.count(), 2) << "the copy's notice goes as the undo starts, the undo's comes as it ends";
    EXPECT_EQ(face.runChangeNotices().value(run->runID).toMap().value(u"text"_s).toString(),
        u"Changes undone. Redo available."_s);
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\nbeta\n");
    EXPECT_FALSE(QFile::exists(created));
    EXPECT_EQ(git({ u"diff"_s, u"--cached"_s }), stagedBefore) << "the index is as the user left it";
    const std::optional<AgentRunRecord> undone = m_vm->runChanges().runRecord(run->runID);
    ASSERT_TRUE(undone);
    EXPECT_TRUE(undone->wereChangesUndone);

    // Redo brings both back.
    face.applyRunChangeAction(u"redo"_s, run->runID);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Changes restored"_s);
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\ngamma\n");
    EXPECT_EQ(read(u"new.txt"_s), "fresh\n");
    EXPECT_EQ(git({ u"diff"_s, u"--cached"_s }), stagedBefore);
    EXPECT_FALSE(m_vm->runChanges().runRecord(run->runID)->wereChangesUndone);
}

// A file the run writes and then edits: its card counts and shows the file as the run left it,
// every line added once, as git counts lines (a final line feed starts no line of its own).
class CreatedFileLive : public EditedRepositoryWindow
{
};

TEST_F(CreatedFileLive, AFileTheRunCreatedThenEditedShowsItsFinalLinesAsAdded)
{
    const auto tool = [](const QString &name, const QJsonObject &input) {
        return QJsonObject{ { u"content"_s,
            QJsonArray{ QJsonObject{ { u"type"_s, u"tool_use"_s }, { u"name"_s, name }, { u"input"_s, input } } } } };
    };
    const QJsonArray replies{
        tool(u"Write"_s, { { u"file_path"_s, u"{cwd}/greeting.txt"_s }, { u"content"_s, u"Hello.\nWelcome.\n"_s } }),
        tool(u"Edit"_s,
            { { u"file_path"_s, u"{cwd}/greeting.txt"_s }, { u"old_string"_s, u"Hello."_s },
                { u"new_string"_s, u"Hello there!"_s } }),
        QJsonObject{
            { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, u"Done."_s } } } } },
    };
    const QString script = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/greeting-script.json"_s,
        QJsonDocument(QJsonObject{ { u"replies"_s, replies } }).toJson());
    ASSERT_NO_FATAL_FAILURE(startInRepository(script));
    const std::optional<AgentRunRecord> run = runTheEdit(u"Greet"_s);
    ASSERT_TRUE(run);
    ASSERT_EQ(read(u"greeting.txt"_s), "Hello there!\nWelcome.\n");

    const QString greeting = m_project + u"/greeting.txt"_s;
    const auto file = std::ranges::find(run->editedFiles, greeting, &AgentRunEditedFile::path);
    ASSERT_NE(file, run->editedFiles.cend());
    EXPECT_EQ(std::pair(file->additions, file->deletions), std::pair(qint64(2), qint64(0)));
    EXPECT_EQ(run->fileSummary, (AgentRunSummary{ 1, 2, 0 }));

    GitViewModel &face = *m_vm->git();
    face.loadRunFileDiff(
        run->runID, greeting, run->diffBaselineRef.value_or(QString()), run->diffFinalRef.value_or(QString()));
    const QString key = RunFileDiffs::runFileKey(run->runID, greeting);
    ASSERT_TRUE(waitUntil([&] { return !face.runDiffLinesByKey().value(key).isEmpty(); }));
    QStringList rows;
    for (const GitDiffLine &line : face.runDiffLinesByKey().value(key))
        rows.append(rawValue(line.kind.type()) + u' ' + line.text);
    EXPECT_EQ(rows, (QStringList{ u"addition Hello there!"_s, u"addition Welcome."_s }));
}

// The final ref is taken as the run leaves the table and comes back later. Should no card of the
// run be at hand then (a new chat handing over to its thread, another thread picked), the card
// shown next and the stored record still get it; so does a card a stale reload shows.
TEST_F(RunChangesLive, TheFinalRefReachesARunCardShownAfterItCame)
{
    // git, each commit-tree held while the hold file exists (the held one says so).
    const QString hold = TestEnvironment::scratchHome() + u"/hold-commit-tree"_s;
    const QString held = TestEnvironment::scratchHome() + u"/commit-tree-held"_s;
    const QByteArray script = "#!/bin/sh\ncase \" $* \" in *\" commit-tree \"*)\n"
                              "  while [ -e '"
        + hold.toUtf8() + "' ]; do : > '" + held.toUtf8()
        + "'; sleep 0.02; done;;\nesac\n"
          "exec '"
        + QStandardPaths::findExecutable(u"git"_s).toUtf8() + "' \"$@\"\n";
    const PathOverride heldGit(PathOverride::folderWithScript(u"held-git"_s, u"git"_s, script));
    const std::unique_ptr<const QString, void (*)(const QString *)> released(
        &hold, [](const QString *file) { QFile::remove(*file); });
    auto armed = std::make_shared<bool>(true);
    // What the run's clean-up changes after the run left the table, its final ref on its way.
    const auto holdTheRef = [armed, hold, &runs = m_vm->runsFeature().state().runs](const auto &) {
        if (*armed && runs.isEmpty()) {
            *armed = false;
            TestEnvironment::writeFile(hold, {});
        }
    };
    m_vm->activityFeature().state().activeThreadIDs.addObserver(holdTheRef);
    m_vm->conversationFeature().state().pendingSidebarThreads.addObserver(holdTheRef);
    const Messages &messages = m_vm->messagesFeature();
    const auto shownRun = [&]() -> std::optional<AgentRunRecord> {
        for (const ChatMessage &message : messages.list())
            if (const AgentRunRecord *run = message.agentRun())
                return *run;
        return std::nullopt;
    };
    send(u"Rewrite the notes"_s);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(held); }, 60s));
    ASSERT_TRUE(shownRun());

    // Another new chat in the window while the ref comes.
    m_vm->threadsFeature().startNewThread(m_project);
    ASSERT_FALSE(shownRun());
    QFile::remove(hold);
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_EQ(read(u"new.txt"_s), "fresh\n");

    // The run's thread, once listed, picked again.
    QString threadID;
    ASSERT_TRUE(waitUntil([&] {
        for (const ClaudeThreadFolder &folder : m_vm->threadsFeature().state().folders.get())
            for (const ClaudeThreadSummary &thread : folder.threads)
                threadID = thread.id;
        return !threadID.isEmpty();
    }));
    m_vm->threadsFeature().selectThread(threadID);
    ASSERT_TRUE(waitUntil([&] { return shownRun() && BackgroundJob::running() == 0; }));
    const std::optional<AgentRunRecord> shown = shownRun();
    ASSERT_TRUE(shown->diffBaselineRef && shown->diffFinalRef);
    EXPECT_NE(*shown->diffBaselineRef, *shown->diffFinalRef);

    QList<AgentRunRecord> stored;
    ASSERT_TRUE(waitUntil([&] {
        stored = m_vm->services().agentRunStore->loadRuns(shown->sessionID.value_or(QString())).result();
        return stored.size() == 1 && stored[0].diffFinalRef;
    })) << "stored: "
        << stored.size();
    EXPECT_EQ(stored[0].diffFinalRef, shown->diffFinalRef);

    // A reload that read the store before the ref was saved shows the card without it.
    QList<ChatMessage> stale = messages.list();
    for (ChatMessage &message : stale) {
        if (const AgentRunRecord *run = message.agentRun()) {
            AgentRunRecord before = *run;
            before.diffFinalRef.reset();
            message.displayKind = ChatMessage::AgentRun{ before };
        }
    }
    m_vm->messagesFeature().show(stale);
    ASSERT_TRUE(shownRun());
    EXPECT_EQ(shownRun()->diffFinalRef, shown->diffFinalRef);
}

TEST_F(RunChangesLive, NothingHappensWhileThePanelStagesAllOrWithoutARepository)
{
    const std::optional<AgentRunRecord> run = runTheEdit();
    ASSERT_TRUE(run);
    GitViewModel &face = *m_vm->git();
    ASSERT_TRUE(waitUntil([&] { return !shownRepository().isLoadingGitData; }));

    // The panel's Stage All, its git add held while the hold file exists.
    const QString hold = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/hold-add"_s, {});
    const QByteArray script = "#!/bin/sh\ncase \" $* \" in *\" add \"*)\n  while [ -e '" + hold.toUtf8()
        + "' ]; do sleep 0.02; done;;\nesac\nexec '" + QStandardPaths::findExecutable(u"git"_s).toUtf8() + "' \"$@\"\n";
    {
        const PathOverride heldGit(PathOverride::folderWithScript(u"held-git"_s, u"git"_s, script));
        m_vm->sourceControl().stageAll();
        ASSERT_TRUE(shownRepository().isApplyingBulkAction);
        face.applyRunChangeAction(u"undo"_s, run->runID);
        EXPECT_TRUE(face.runChangeActionsInFlight().isEmpty());
        QFile::remove(hold);
        ASSERT_TRUE(waitUntil([&] { return !shownRepository().isApplyingBulkAction; }));
    }

    // A new chat in a folder outside any repository: the window's git shows none.
    const QString elsewhere = TestEnvironment::scratchHome() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    m_vm->threadsFeature().startNewThread(elsewhere);
    ASSERT_TRUE(waitUntil([&] { return !shownRepository().repositoryRoot && !shownRepository().isLoadingGitData; }));
    face.copyRunFileDiff(run->runID, m_project + u"/notes.txt"_s);
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"No repository selected"_s);
    face.applyRunChangeAction(u"bogus"_s, run->runID);
    EXPECT_TRUE(face.runChangeActionsInFlight().isEmpty());
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\ngamma\n");
}

} // namespace
