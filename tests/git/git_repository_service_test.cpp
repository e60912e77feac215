#include "git/git_repository_service.h"
#include "git_test_printers.h"
#include "path_override.h"
#include "test_repository.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GitRepositoryService;

namespace {

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// A bare repository beside the test's repositories, to push to.
QString bareRemote(const QString &name)
{
    TestRepository remote(name, false);
    remote.git({ u"init"_s, u"-q"_s, u"--bare"_s });
    return remote.root();
}

GitCommit commitOf(const TestRepository &repository, const QString &revision, const QString &subject)
{
    const QString hash = repository.gitText({ u"rev-parse"_s, revision });
    return { hash, repository.gitText({ u"rev-parse"_s, u"--short"_s, hash }), u"2026-01-02"_s, u"Test"_s, subject };
}

void commitDated(const TestRepository &repository, const QString &message)
{
    repository.git({ u"add"_s, u"-A"_s });
    repository.git({ u"commit"_s, u"-q"_s, u"--date=2026-01-02T03:04:05"_s, u"-m"_s, message });
}

} // namespace

// Staged and unstaged changes of one file, a binary file, a non-ASCII name, two untracked files
// (text and not UTF-8), branches in mixed case, an upstream whose name holds a slash and a second
// remote, and a commit subject cut at a unit separator.
TEST(GitSnapshot, FullRepository_EveryField)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "one\ntwo\nthree\n");
    repository.write(u"image.bin"_s, QByteArray("\x89PNG\0\0\x01", 7));
    repository.write(u"naïve ü.txt"_s, "x\n");
    commitDated(repository, u"first"_s);
    repository.write(u"a.txt"_s, "one\ntwo\nthree\n\n");
    commitDated(repository, u"second\x1F"_s + u"cut"_s);
    for (const QString &branch : { u"Zeta"_s, u"alpha"_s, u"feature/x"_s })
        repository.git({ u"branch"_s, branch });
    repository.git({ u"checkout"_s, u"-q"_s, u"feature/x"_s });
    repository.git({ u"remote"_s, u"add"_s, u"upstream"_s, bareRemote(u"upstream.git"_s) });
    repository.git({ u"remote"_s, u"add"_s, u"origin"_s, bareRemote(u"origin.git"_s) });
    repository.git({ u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"feature/x"_s });

    repository.write(u"a.txt"_s, "one\nTWO\nthree\n\n");
    repository.git({ u"add"_s, u"a.txt"_s });
    repository.write(u"a.txt"_s, "one\nTWO\nthree\n\nfour\n");
    repository.write(u"image.bin"_s, QByteArray("\x89PNG\0\0\x02", 7));
    repository.write(u"naïve ü.txt"_s, "x\ny\n");
    repository.write(u"new.txt"_s, "a\nb\n");
    repository.write(u"blob.dat"_s, "\xff\xfe");
    repository.write(u"nul.dat"_s, QByteArray("a\0b\n", 4));
    repository.write(u"docs/.keep"_s, "");

    const PathOverride gh(PathOverride::folderWithScript(u"bin"_s, u"gh"_s, "#!/bin/sh\nexit 0\n"));
    const auto snapshot = loadSnapshot(repository.path(u"docs"_s), 80);
    ASSERT_TRUE(snapshot) << userMessage(snapshot.error()).toStdString();
    const RepositorySnapshot expected{
        canonical(repository.root()),
        u"feature/x"_s,
        { { u"alpha"_s, false }, { u"feature/x"_s, true }, { u"main"_s, false }, { u"Zeta"_s, false } },
        { 1, 1, 1 },
        { 3, 2, 0 },
        { true, true, u"origin"_s, std::nullopt },
        true,
        { commitOf(repository, u"HEAD"_s, u"second"_s), commitOf(repository, u"HEAD~1"_s, u"first"_s) },
        // Every changed file is listed: a modified binary file marked with git's 0 and 0, and an
        // untracked file without lines to count (not UTF-8, empty, binary) as 1 addition.
        { { u"a.txt"_s, 2, 1 }, { u"image.bin"_s, 0, 0, true }, { u"naïve ü.txt"_s, 1, 0 },
            { u"blob.dat"_s, 1, 0, false, true }, { u"docs/.keep"_s, 1, 0, false, true },
            { u"new.txt"_s, 2, 0, false, true }, { u"nul.dat"_s, 1, 0, true, true } },
        {},
        { 3, 2, 0 },
    };
    EXPECT_EQ(*snapshot, expected);
}

TEST(GitSnapshot, DetachedHead_EveryField)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    commitDated(repository, u"only"_s);
    // A branch literally named "detached" reads as the current one.
    repository.git({ u"branch"_s, u"detached"_s });
    repository.git({ u"checkout"_s, u"-q"_s, u"--detach"_s, u"HEAD"_s });

    const PathOverride noGh(PathOverride::folderWithGitOnly(), true);
    const auto snapshot = loadSnapshot(repository.root(), 1);
    ASSERT_TRUE(snapshot) << userMessage(snapshot.error()).toStdString();
    const RepositorySnapshot expected{ canonical(repository.root()), u"detached"_s,
        { { u"detached"_s, true }, { u"main"_s, false } }, {}, {},
        { false, false, std::nullopt, u"Cannot push from detached HEAD."_s }, false,
        { commitOf(repository, u"HEAD"_s, u"only"_s) }, {} };
    EXPECT_EQ(*snapshot, expected);
}

TEST(GitSnapshot, NoCommits_EveryField)
{
    TestRepository repository;
    repository.git({ u"symbolic-ref"_s, u"HEAD"_s, u"refs/heads/trunk"_s });
    repository.write(u"src/a.txt"_s, "a");
    repository.write(u"empty.txt"_s, "");

    const PathOverride noGh(PathOverride::folderWithGitOnly(), true);
    const auto snapshot = loadSnapshot(repository.root(), 30);
    ASSERT_TRUE(snapshot) << userMessage(snapshot.error()).toStdString();
    const RepositorySnapshot expected{ canonical(repository.root()), u"trunk"_s, {}, {}, {},
        { false, false, std::nullopt, u"No Git remote configured for this repository."_s }, false, {},
        { { u"empty.txt"_s, 1, 0, false, true }, { u"src/a.txt"_s, 1, 0, false, true } } };
    EXPECT_EQ(*snapshot, expected);
}

TEST(GitSnapshot, PushGoesToTheConfiguredRemoteElseOrigin)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    repository.commitAll(u"one"_s);
    repository.git({ u"remote"_s, u"add"_s, u"upstream"_s, bareRemote(u"upstream.git"_s) });
    repository.git({ u"remote"_s, u"add"_s, u"origin"_s, bareRemote(u"origin.git"_s) });
    EXPECT_EQ(pushAvailability(repository.root(), u"main"_s),
        (GitPushAvailability{ true, false, u"origin"_s, std::nullopt }));

    repository.git({ u"config"_s, u"branch.main.remote"_s, u"upstream"_s });
    EXPECT_EQ(pushAvailability(repository.root(), u"main"_s),
        (GitPushAvailability{ true, false, u"upstream"_s, std::nullopt }));
}

TEST(GitSnapshot, FolderOutsideARepository)
{
    const QString folder = TestEnvironment::scratchHome() + u"/plain"_s;
    QDir().mkpath(folder);
    for (const auto &error : { loadSnapshot(folder, 80).error(), captureWorkingTreeRef(folder).error() }) {
        EXPECT_EQ(error.kind, ErrorType::Kind::NotRepository);
        EXPECT_EQ(userMessage(error), u"Current path is not inside a Git repository."_s);
        EXPECT_EQ(unavailableReason(error), u"Current folder is not a Git repository."_s);
    }
}

TEST(GitSnapshot, GitMissingFromThePath)
{
    const PathOverride empty(TestEnvironment::scratchHome() + u"/nothing"_s, true);
    const auto snapshot = loadSnapshot(TestEnvironment::scratchHome(), 80);
    ASSERT_FALSE(snapshot);
    EXPECT_EQ(unavailableReason(snapshot.error()), u"Git is not installed or unavailable in PATH."_s);
}

TEST(GitRepositoryService, NumstatRecords)
{
    const auto counts = parseNumstat(
        u"3\t1\ta\tb.txt\0-\t-\timage.png\0broken\0\0007\t0\tnew\nline.txt\0001\t0\t\0old.txt\0dir/new.txt\0"_s);
    GitDiffFile renamed{ u"dir/new.txt"_s, 1, 0 };
    renamed.originalPath = u"old.txt"_s;
    EXPECT_EQ(counts,
        (QList<GitDiffFile>{
            { u"a\tb.txt"_s, 3, 1 }, { u"image.png"_s, 0, 0, true }, { u"new\nline.txt"_s, 7, 0 }, renamed }));
}

TEST(GitRepositoryService, FailuresShowGitsOwnWords)
{
    TestRepository repository;
    const auto result = runGit({ u"-C"_s, repository.root(), u"rev-parse"_s, u"--verify"_s, u"nothing-here"_s });
    ASSERT_TRUE(result);
    EXPECT_NE(result->exitStatus, 0);
    EXPECT_EQ(result->message(), u"fatal: Needed a single revision"_s);
    EXPECT_EQ(userMessage({ ErrorType::Kind::CommandFailed, u" \n"_s }), u"Git command failed."_s);
}

TEST(WorkingTreeRef, HoldsUntrackedFilesAndLeavesTheRepositoryAlone)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "one\ntwo\n");
    repository.write(u".gitignore"_s, "*.log\n");
    repository.commitAll(u"first"_s);
    const auto clean = captureWorkingTreeRef(repository.path(u"."_s));
    ASSERT_TRUE(clean && *clean);
    EXPECT_EQ(**clean, repository.head()) << "nothing changed: HEAD itself";

    repository.write(u"a.txt"_s, "one\n2\nthree\n");
    repository.git({ u"add"_s, u"a.txt"_s });
    repository.write(u"a.txt"_s, "one\n2\nthree\nfour\n");
    repository.write(u"untracked.txt"_s, "new\n");
    repository.write(u"debug.log"_s, "ignored\n");
    const QByteArray index = repository.index();
    const auto changed = captureWorkingTreeRef(repository.root());
    ASSERT_TRUE(changed && *changed);
    EXPECT_EQ(repository.gitText({ u"show"_s, **changed + u":a.txt"_s }), u"one\n2\nthree\nfour"_s);
    EXPECT_EQ(repository.index(), index);
    EXPECT_EQ(repository.gitText({ u"stash"_s, u"list"_s }), QString());
    EXPECT_EQ(repository.gitText({ u"status"_s, u"--porcelain"_s }), u"MM a.txt\n?? untracked.txt"_s);

    const auto files = diffFilesBetweenRefs(repository.root(), u" "_s + **clean, **changed + u"\n"_s);
    ASSERT_TRUE(files);
    EXPECT_EQ(*files, (QList<GitDiffFile>{ { u"a.txt"_s, 3, 1 }, { u"untracked.txt"_s, 1, 0 } }));
    EXPECT_EQ(diffFilesBetweenRefs(repository.root(), u" "_s, **changed), QList<GitDiffFile>());
}

// An untracked file above the size limit is listed as changed but never copied into the
// repository's objects by a ref; a smaller one beside it is in the ref.
TEST(WorkingTreeRef, LeavesLargeUntrackedFilesOutOfTheObjects)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    repository.commitAll(u"first"_s);
    repository.write(u"big.log"_s, QByteArray(untrackedRefSizeLimit + 1, 'x'));
    repository.write(u"small.txt"_s, "small\n");
    const QString bigBlob = repository.gitText({ u"hash-object"_s, u"big.log"_s });

    const auto ref = captureWorkingTreeRef(repository.root());
    ASSERT_TRUE(ref && *ref);
    EXPECT_EQ(repository.gitText({ u"ls-tree"_s, u"--name-only"_s, **ref }), u"a.txt\nsmall.txt"_s);
    repository.git({ u"cat-file"_s, u"-e"_s, bigBlob }, {}, { 1, 128 });
    const auto files = workingTreeDiffFiles(repository.root());
    ASSERT_TRUE(files);
    EXPECT_EQ(
        *files, (QList<GitDiffFile>{ { u"big.log"_s, 1, 0, false, true }, { u"small.txt"_s, 1, 0, false, true } }));
}

// A change that keeps the file's size and is made in the clock tick in which the index was written
// shows in the file's stat data only as far as that tick: git must read the file again, which it
// does when the index is no older than the entry. The ref's copy of the index must say the same.
TEST(WorkingTreeRef, HoldsASameSizeChangeMadeInTheIndexsClockTick)
{
    TestRepository repository;
    repository.git({ u"config"_s, u"core.trustctime"_s, u"false"_s });
    const auto stamp = [&](const QString &relative, const QDateTime &time) {
        QFile file(repository.path(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    // One tick, set by hand: the file written at commit time, changed, and the index written, all
    // within the same second of 2020.
    const QDateTime tick = QDateTime::fromSecsSinceEpoch(1'600'000'000);
    repository.write(u"a.txt"_s, "a\n");
    ASSERT_NO_FATAL_FAILURE(stamp(u"a.txt"_s, tick));
    repository.commitAll(u"first"_s);
    repository.write(u"a.txt"_s, "b\n");
    ASSERT_NO_FATAL_FAILURE(stamp(u"a.txt"_s, tick));
    ASSERT_NO_FATAL_FAILURE(stamp(repository.gitText({ u"rev-parse"_s, u"--git-path"_s, u"index"_s }), tick));
    const auto ref = captureWorkingTreeRef(repository.root());
    ASSERT_TRUE(ref && *ref);
    EXPECT_EQ(repository.gitText({ u"show"_s, **ref + u":a.txt"_s }), u"b"_s);

    // As it happens: the change written at once after each commit.
    for (int round = 0; round < 50; ++round) {
        const QByteArray before = round % 2 == 0 ? "c\n" : "e\n";
        const QByteArray after = round % 2 == 0 ? "d\n" : "f\n";
        repository.write(u"a.txt"_s, before);
        repository.commitAll(u"round"_s);
        repository.write(u"a.txt"_s, after);
        const auto captured = captureWorkingTreeRef(repository.root());
        ASSERT_TRUE(captured && *captured);
        ASSERT_EQ(repository.git({ u"show"_s, **captured + u":a.txt"_s }), after) << "round " << round;
    }
}

TEST(WorkingTreeRef, RepositoryWithoutCommits)
{
    TestRepository repository;
    const auto nothing = captureWorkingTreeRef(repository.root());
    ASSERT_TRUE(nothing);
    EXPECT_EQ(*nothing, std::nullopt);
    repository.write(u"a.txt"_s, "a\n");
    const auto ref = captureWorkingTreeRef(repository.root());
    ASSERT_TRUE(ref && *ref);
    EXPECT_EQ(repository.gitText({ u"show"_s, **ref + u":a.txt"_s }), u"a"_s);
}
