#include "git/run_changes.h"
#include "git_test_printers.h"
#include "test_repository.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

using namespace Qt::StringLiterals;
using namespace RunChanges;

namespace {

constexpr auto Undo = AgentRunChangeAction::Undo;
constexpr auto Redo = AgentRunChangeAction::Redo;

const char *tenLines()
{
    return "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
}

// What a window does with one undo or redo request, start to finish, on this thread.
QString request(AgentRunChangeAction action, const AgentRunRecord &record, const std::optional<QString> &root)
{
    const auto planned = plan(action, record, root, false, {});
    if (!planned)
        return u"(not started)"_s;
    return finishedStatusText(*planned, apply(*planned));
}

// A run in a repository that edited a tracked file and created a new one, while the user had
// another change staged. Refs and snapshots as the run's record keeps them.
struct FinishedRun {
    TestRepository repository;
    AgentRunRecord record;

    FinishedRun()
    {
        repository.write(u"src/app.txt"_s, "one\ntwo\n");
        repository.write(u"staged.txt"_s, "s\n");
        repository.write(u".gitignore"_s, "*.env\n");
        repository.write(u"local.env"_s, "KEY=1\n");
        repository.commitAll(u"start"_s);
        repository.write(u"staged.txt"_s, "staged by the user\n");
        repository.git({ u"add"_s, u"staged.txt"_s });

        record.id = u"record"_s;
        record.runID = u"8C1F0A52-1D2B-4A55-9E3B-2A0C61E0B0AA"_s;
        record.diffBaselineRef = u" "_s + ref() + u"\n"_s;
        repository.write(u"src/app.txt"_s, "one\nTWO\nthree\n");
        repository.write(u"src/new.txt"_s, "created\n");
        repository.write(u"local.env"_s, "KEY=2\n");
        record.diffFinalRef = ref();
        record.editedFiles = { { repository.path(u"src/app.txt"_s), 2, 1, false },
            { repository.path(u"src/new.txt"_s), 1, 0, false }, { repository.path(u"local.env"_s), 1, 1, false } };
        record.persistedPreEditSnapshotsByPath = QHash<QString, FileUndoSnapshot>{
            { repository.path(u"src/app.txt"_s), { true, u"one\ntwo\n"_s } },
            { repository.path(u"src/new.txt"_s), { false, std::nullopt } },
            { repository.path(u"local.env"_s), { true, u"KEY=1\n"_s } },
        };
    }

    QString ref() const { return *GitRepositoryService::captureWorkingTreeRef(repository.root()).value(); }
};

} // namespace

TEST(RunChanges, UndoAndRedoWithTheRunsRefs)
{
    FinishedRun run;
    TestRepository &repository = run.repository;
    const QByteArray index = repository.index();

    EXPECT_EQ(request(Undo, run.record, repository.root()), u"Changes undone. Redo available."_s);
    EXPECT_EQ(repository.read(u"src/app.txt"_s), "one\ntwo\n");
    EXPECT_FALSE(QFile::exists(repository.path(u"src/new.txt"_s)));
    EXPECT_EQ(repository.read(u"local.env"_s), "KEY=1\n") << "an ignored file comes back from its snapshot";
    EXPECT_EQ(repository.index(), index);
    EXPECT_EQ(repository.read(u"staged.txt"_s), "staged by the user\n");

    EXPECT_EQ(request(Redo, run.record, repository.root()), u"Changes restored"_s);
    EXPECT_EQ(repository.read(u"src/app.txt"_s), "one\nTWO\nthree\n");
    EXPECT_EQ(repository.read(u"src/new.txt"_s), "created\n");
    EXPECT_EQ(repository.read(u"local.env"_s), "KEY=1\n") << "no ref holds the run's version of an ignored file";
    EXPECT_EQ(repository.index(), index);
}

// After the run the user went on editing: an edit apart from the run's change stays through the
// undo, and a file whose run's change was edited again is refused and left whole, never checked
// out from before the run. When every file is refused, nothing happens and the undo says why.
TEST(RunChanges, UndoTakesBackOnlyTheRunsOwnChange)
{
    TestRepository repository;
    repository.write(u"apart.txt"_s, tenLines());
    repository.write(u"overlap.txt"_s, "first\nsecond\n");
    repository.commitAll(u"start"_s);
    AgentRunRecord record;
    record.runID = u"run"_s;
    record.diffBaselineRef = *GitRepositoryService::captureWorkingTreeRef(repository.root()).value();
    repository.write(u"apart.txt"_s, QByteArray(tenLines()).replace("2\n", "run\n"));
    repository.write(u"overlap.txt"_s, "first\nsecond by the run\n");
    record.diffFinalRef = *GitRepositoryService::captureWorkingTreeRef(repository.root()).value();
    record.editedFiles
        = { { repository.path(u"apart.txt"_s), 1, 1, false }, { repository.path(u"overlap.txt"_s), 1, 1, false } };
    record.persistedPreEditSnapshotsByPath = QHash<QString, FileUndoSnapshot>{
        { repository.path(u"apart.txt"_s), { true, QString::fromUtf8(tenLines()) } },
        { repository.path(u"overlap.txt"_s), { true, u"first\nsecond\n"_s } },
    };

    // The user's own edits, after the run.
    const QByteArray apartEdited = QByteArray(tenLines()).replace("2\n", "run\n").replace("9\n", "user\n");
    repository.write(u"apart.txt"_s, apartEdited);
    repository.write(u"overlap.txt"_s, "first\nsecond by the user\n");

    EXPECT_EQ(request(Undo, record, repository.root()),
        u"Changes undone. Redo available. Left as they are, changed after the run: overlap.txt."_s);
    EXPECT_EQ(repository.read(u"apart.txt"_s), QByteArray(tenLines()).replace("9\n", "user\n"));
    EXPECT_EQ(repository.read(u"overlap.txt"_s), "first\nsecond by the user\n");

    // Redo makes the run's change again beside the user's edit.
    EXPECT_EQ(request(Redo, record, repository.root()),
        u"Changes restored. Left as they are, changed after the run: overlap.txt."_s);
    EXPECT_EQ(repository.read(u"apart.txt"_s), apartEdited);

    record.editedFiles = { { repository.path(u"overlap.txt"_s), 1, 1, false } };
    EXPECT_EQ(request(Undo, record, repository.root()),
        u"Undo failed: overlap.txt changed after the run, so the run's change no longer applies; nothing was "
        "changed."_s);
    EXPECT_EQ(repository.read(u"overlap.txt"_s), "first\nsecond by the user\n");
}

TEST(RunChanges, OneAtATime)
{
    FinishedRun run;
    const QString runID = run.record.runID;
    const QString root = run.repository.root();
    EXPECT_FALSE(plan(Undo, run.record, root, false, { { runID, Undo } })) << "a second click while the first runs";
    EXPECT_FALSE(plan(Redo, run.record, root, false, { { runID, Undo } }));
    EXPECT_FALSE(plan(Undo, run.record, root, true, {})) << "stage all, revert all or another run's undo";
    EXPECT_TRUE(plan(Undo, run.record, root, false, { { u"another run"_s, Redo } }));
    EXPECT_EQ(run.repository.read(u"src/app.txt"_s), "one\nTWO\nthree\n");
}

TEST(RunChanges, WhatCanStart)
{
    AgentRunRecord record;
    record.runID = u"run"_s;
    record.diffBaselineRef = u"abc"_s;
    record.editedFiles = { { u"/r/a.txt"_s, 1, 0, false } };
    EXPECT_FALSE(plan(Undo, record, u"/r"_s, false, {})) << "no final ref: the run's own change is not known";
    EXPECT_FALSE(plan(Redo, record, u"/r"_s, false, {})) << "no final ref";

    record.diffFinalRef = u" def "_s;
    EXPECT_TRUE(plan(Undo, record, u"/r"_s, false, {}));
    EXPECT_FALSE(plan(Undo, record, std::nullopt, false, {})) << "no repository and no snapshots";
    const auto redo = plan(Redo, record, u" /r "_s, false, {});
    ASSERT_TRUE(redo);
    EXPECT_EQ(redo->finalRef, u"def"_s);
    EXPECT_EQ(redo->root, u"/r"_s);

    record.runID = u" "_s;
    record.id = u"record id"_s;
    EXPECT_EQ(plan(Undo, record, u"/r"_s, false, {})->runID, u"record id"_s);
    record.id = QString();
    EXPECT_FALSE(plan(Undo, record, u"/r"_s, false, {})) << "no id at all";

    // Without edited files the snapshots name the run's files.
    AgentRunRecord snapshotsOnly;
    snapshotsOnly.runID = u"run"_s;
    snapshotsOnly.diffBaselineRef = u"abc"_s;
    snapshotsOnly.diffFinalRef = u"def"_s;
    snapshotsOnly.persistedPreEditSnapshotsByPath
        = QHash<QString, FileUndoSnapshot>{ { u"/r/b"_s, { false, std::nullopt } }, { u"/r/a"_s, { true, u""_s } } };
    EXPECT_EQ(plan(Redo, snapshotsOnly, u"/r"_s, false, {})->paths, (QStringList{ u"/r/a"_s, u"/r/b"_s }));
    EXPECT_TRUE(plan(Undo, snapshotsOnly, std::nullopt, false, {}));
}

TEST(RunChanges, UndoFromSnapshotsOutsideARepository)
{
    const QString folder = TestEnvironment::scratchHome() + u"/plain"_s;
    const QString kept = TestEnvironment::writeFile(folder + u"/gone/kept.txt"_s, "run's text\n");
    const QString created = TestEnvironment::writeFile(folder + u"/created.txt"_s, "new\n");
    QDir(folder + u"/gone"_s).removeRecursively();
    AgentRunRecord record;
    record.runID = u"run"_s;
    record.persistedPreEditSnapshotsByPath = QHash<QString, FileUndoSnapshot>{
        { kept, { true, u"before ü\n"_s } },
        { created, { false, std::nullopt } },
        { folder + u"/never.txt"_s, { false, std::nullopt } },
    };
    EXPECT_EQ(request(Undo, record, std::nullopt), u"Changes undone"_s);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the folder is made again";
    EXPECT_EQ(QString::fromUtf8(file.readAll()), u"before ü\n"_s);
    EXPECT_FALSE(QFile::exists(created));
}

TEST(RunChanges, UncapturedContentsStopTheUndo)
{
    const QString folder = TestEnvironment::scratchHome() + u"/plain"_s;
    const QString first = TestEnvironment::writeFile(folder + u"/a.txt"_s, "run\n");
    const QString second = TestEnvironment::writeFile(folder + u"/b.txt"_s, "run\n");
    const QString third = TestEnvironment::writeFile(folder + u"/c.txt"_s, "run\n");
    const auto result = restorePreEditSnapshots(
        { { first, { true, u"old\n"_s } }, { second, { true, std::nullopt } }, { third, { true, u"old\n"_s } } });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, RunChangeError::Kind::ContentsNotCaptured);
    Plan undo;
    EXPECT_EQ(finishedStatusText(undo, std::unexpected(result.error())),
        u"Undo failed: Undo failed because the original contents for b.txt were not captured."_s);
    EXPECT_EQ(TestRepository(u"plain"_s, false).read(u"a.txt"_s), "old\n");
    EXPECT_EQ(TestRepository(u"plain"_s, false).read(u"c.txt"_s), "run\n") << "nothing after the failure";
}

TEST(RunChanges, GitFailureLeavesTheFiles)
{
    FinishedRun run;
    run.record.diffBaselineRef = u"0000000000000000000000000000000000000000"_s;
    const QString status = request(Undo, run.record, run.repository.root());
    EXPECT_TRUE(status.startsWith(u"Undo failed: fatal: "_s)) << status.toStdString();
    EXPECT_EQ(run.repository.read(u"src/app.txt"_s), "one\nTWO\nthree\n");
    EXPECT_EQ(run.repository.read(u"src/new.txt"_s), "created\n");
}

// An undo on a full disk: the write fails and says so, and the user's file keeps its content
// rather than being replaced by an empty one. Needs a small tmpfs of its own (mounting needs root).
TEST(RunChanges, AnUndoOnAFullDiskKeepsTheFile)
{
    const QString folder = TestEnvironment::scratchHome() + u"/full"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700")
        != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno) << ")";
    const QString edited = TestEnvironment::writeFile(folder + u"/notes.txt"_s, "the run's text\n");
    {
        QFile filler(folder + u"/filler"_s);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) { }
    }
    const auto result = restorePreEditSnapshots({ { edited, { true, u"what was there before\n"_s } } });
    QFile file(edited);
    const QByteArray kept = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    ASSERT_FALSE(result) << "a failed write is not taken for success";
    EXPECT_EQ(result.error().kind, RunChangeError::Kind::FileSystem);
    EXPECT_EQ(kept, "the run's text\n");
}
