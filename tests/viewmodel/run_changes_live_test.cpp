#include "edited_repository_window.h"
#include "git/run_file_diffs.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/source_control.h"
#include "writable_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
        m_vm->sourceControl().adoptPanelRepository(m_project, {}, u"main"_s, QString(), false);
        m_vm->runChanges().writeClipboard = [this](const QString &text) {
            clipboard.append(text);
            return true;
        };
    }

    bool waitForIdle()
    {
        return waitUntil([&] {
            return WritableState(*m_vm).git.runChangeActionInFlightByRunID.get().isEmpty()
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
    WritableState state(*m_vm);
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
    EXPECT_EQ(state.session.statusText.get(), u"Copied diff for notes.txt"_s);

    // Undo, asked twice: it runs once, both files go back (the new one removed), the index stays.
    face.applyRunChangeAction(u"undo"_s, run->runID);
    EXPECT_EQ(face.runChangeActionsInFlight().value(run->runID).toString(), u"undo"_s);
    face.applyRunChangeAction(u"undo"_s, run->runID);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(state.session.statusText.get(), u"Changes undone. Redo available."_s);
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\nbeta\n");
    EXPECT_FALSE(QFile::exists(created));
    EXPECT_EQ(git({ u"diff"_s, u"--cached"_s }), stagedBefore) << "the index is as the user left it";
    const std::optional<AgentRunRecord> undone = m_vm->runChanges().runRecord(run->runID);
    ASSERT_TRUE(undone);
    EXPECT_TRUE(undone->wereChangesUndone);

    // Redo brings both back.
    face.applyRunChangeAction(u"redo"_s, run->runID);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(state.session.statusText.get(), u"Changes restored"_s);
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\ngamma\n");
    EXPECT_EQ(read(u"new.txt"_s), "fresh\n");
    EXPECT_EQ(git({ u"diff"_s, u"--cached"_s }), stagedBefore);
    EXPECT_FALSE(m_vm->runChanges().runRecord(run->runID)->wereChangesUndone);
}

TEST_F(RunChangesLive, NothingHappensWhileThePanelStagesAllOrWithoutARepository)
{
    const std::optional<AgentRunRecord> run = runTheEdit();
    ASSERT_TRUE(run);
    GitViewModel &face = *m_vm->git();

    m_vm->sourceControl().adoptPanelRepository(m_project, {}, u"main"_s, QString(), true);
    face.applyRunChangeAction(u"undo"_s, run->runID);
    EXPECT_TRUE(face.runChangeActionsInFlight().isEmpty());

    m_vm->sourceControl().adoptPanelRepository(std::nullopt, {}, QString(), u"No Git repository selected."_s, false);
    face.copyRunFileDiff(run->runID, m_project + u"/notes.txt"_s);
    EXPECT_EQ(WritableState(*m_vm).session.statusText.get(), u"No repository selected"_s);
    face.applyRunChangeAction(u"bogus"_s, run->runID);
    EXPECT_TRUE(face.runChangeActionsInFlight().isEmpty());
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\ngamma\n");
}

} // namespace
