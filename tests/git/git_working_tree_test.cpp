#include "git/git_repository_service.h"
#include "git_test_printers.h"
#include "model/diff/unified_diff.h"
#include "path_override.h"
#include "test_repository.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GitRepositoryService;

namespace {

template <typename T> QString userText(const std::expected<T, ErrorType> &result)
{
    return result ? QString() : userMessage(result.error());
}

QByteArray joinedLines(const QList<QByteArray> &lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + '\n';
    return text;
}

// A file of `count` numbered lines with random edits: lines replaced, inserted and removed, in
// clusters and alone.
QList<QByteArray> randomlyEdited(QList<QByteArray> lines, QRandomGenerator &random)
{
    const int edits = random.bounded(1, 7);
    for (int edit = 0; edit < edits; ++edit) {
        const int at = random.bounded(int(lines.size()) + 1);
        const int length = random.bounded(1, 4);
        switch (random.bounded(3)) {
        case 0:
            for (int i = at; i < std::min(at + length, int(lines.size())); ++i)
                lines[i] = "changed " + QByteArray::number(random.generate());
            break;
        case 1:
            for (int i = 0; i < length; ++i)
                lines.insert(at, "inserted " + QByteArray::number(random.generate()));
            break;
        default:
            lines.remove(std::min(at, int(lines.size())), std::min<qsizetype>(length, lines.size() - at));
            break;
        }
    }
    return lines;
}

QList<QByteArray> numberedLines(int count)
{
    QList<QByteArray> lines;
    for (int line = 1; line <= count; ++line)
        lines.append("line " + QByteArray::number(line));
    return lines;
}

} // namespace

// Random edits of a committed file, some with a staged part: every changed row has a block patch
// that git accepts for staging (to the index) and for reverting (in reverse, to the working tree).
TEST(BlockPatches, RandomEdits_EveryRowsPatchApplies)
{
    QRandomGenerator random(20260101);
    TestRepository repository;
    const QList<QByteArray> committed = numberedLines(40);
    repository.write(u"f.txt"_s, joinedLines(committed));
    repository.commitAll(u"start"_s);

    for (int round = 0; round < 40; ++round) {
        repository.git({ u"reset"_s, u"-q"_s, u"--hard"_s });
        QList<QByteArray> working = randomlyEdited(committed, random);
        if (round % 3 == 0) {
            repository.write(u"f.txt"_s, joinedLines(working));
            repository.git({ u"add"_s, u"f.txt"_s });
            working = randomlyEdited(working, random);
        }
        repository.write(u"f.txt"_s, joinedLines(working));

        const auto diff = fileDiffText(repository.root(), u"f.txt"_s);
        ASSERT_TRUE(diff) << userMessage(diff.error()).toStdString();
        // The staged half of the text describes HEAD against the index: its blocks are staged already.
        const QString unstaged
            = QString::fromUtf8(repository.git({ u"diff"_s, u"--no-color"_s, u"--"_s, u"f.txt"_s })).trimmed();
        const UnifiedDiff::ParsedUnifiedDiff parsed = UnifiedDiff::parseUnifiedDiffLines(*diff, 1200);
        const UnifiedDiff::ParsedUnifiedDiff unstagedOnly = UnifiedDiff::parseUnifiedDiffLines(unstaged, 1200);
        QSet<QString> patchIDs;
        for (const GitDiffLine &row : parsed.rows) {
            const bool changed = row.kind.type() == GitDiffLine::KindType::Addition
                || row.kind.type() == GitDiffLine::KindType::Deletion;
            ASSERT_EQ(changed, row.actionPatchID.has_value()) << "round " << round << " row " << row.id.toStdString();
            if (changed && unstagedOnly.patchesByID.contains(*row.actionPatchID))
                patchIDs.insert(*row.actionPatchID);
        }
        for (const QString &id : patchIDs) {
            const QByteArray patch = parsed.patchesByID.value(id).toUtf8();
            repository.git({ u"apply"_s, u"--check"_s, u"--cached"_s, u"-"_s }, patch);
            repository.git({ u"apply"_s, u"--check"_s, u"-R"_s, u"-"_s }, patch);
        }
        ASSERT_FALSE(::testing::Test::HasFailure()) << "round " << round << "\n" << diff->toStdString();
    }
}

TEST(BlockPatches, StagingOneOfTwoDistantBlocksLeavesTheOther)
{
    TestRepository repository;
    QList<QByteArray> lines = numberedLines(60);
    repository.write(u"f.txt"_s, joinedLines(lines));
    repository.commitAll(u"start"_s);
    lines[4] = "FIVE";
    lines[49] = "FIFTY";
    repository.write(u"f.txt"_s, joinedLines(lines));

    const auto diff = fileDiffText(repository.root(), u"f.txt"_s);
    ASSERT_TRUE(diff);
    const auto parsed = UnifiedDiff::parseUnifiedDiffLines(*diff, 1200);
    const auto patchOf = [&parsed](const QString &text) {
        for (const GitDiffLine &row : parsed.rows) {
            if (row.text == text && row.actionPatchID)
                return parsed.patchesByID.value(*row.actionPatchID);
        }
        return QString();
    };

    ASSERT_EQ(userText(stagePatch(repository.root(), patchOf(u"FIVE"_s))), QString());
    EXPECT_EQ(repository.gitText({ u"diff"_s, u"--cached"_s, u"--numstat"_s }), u"1\t1\tf.txt"_s);
    EXPECT_TRUE(repository.git({ u"show"_s, u":f.txt"_s }).contains("FIVE\nline 6\n"));
    EXPECT_TRUE(repository.git({ u"show"_s, u":f.txt"_s }).contains("line 50\n")) << "the far block stays unstaged";
    EXPECT_EQ(repository.gitText({ u"diff"_s, u"--numstat"_s }), u"1\t1\tf.txt"_s);

    ASSERT_EQ(userText(revertPatch(repository.root(), patchOf(u"FIFTY"_s))), QString());
    EXPECT_EQ(repository.read(u"f.txt"_s), repository.git({ u"show"_s, u":f.txt"_s }))
        << "reverted in the working tree only";
    EXPECT_FALSE(revertPatch(repository.root(), patchOf(u"FIFTY"_s))) << "a patch that no longer fits fails";
}

TEST(WorkingTreeOperations, BulkActionsKeepWhatTheyDoNotOwn)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    repository.write(u"b.txt"_s, "b\n");
    repository.commitAll(u"start"_s);
    repository.write(u"a.txt"_s, "staged\n");
    repository.git({ u"add"_s, u"a.txt"_s });
    repository.write(u"a.txt"_s, "staged then changed\n");
    repository.write(u"b.txt"_s, "changed\n");
    repository.write(u"new.txt"_s, "new\n");

    ASSERT_EQ(userText(restoreWorkingTree(repository.root())), QString());
    EXPECT_EQ(repository.read(u"a.txt"_s), "staged\n");
    EXPECT_EQ(repository.read(u"b.txt"_s), "b\n");
    EXPECT_EQ(repository.gitText({ u"status"_s, u"--porcelain"_s }), u"M  a.txt\n?? new.txt"_s);

    ASSERT_EQ(userText(stageAll(repository.root())), QString());
    EXPECT_EQ(repository.gitText({ u"status"_s, u"--porcelain"_s }), u"M  a.txt\nA  new.txt"_s);
}

TEST(WorkingTreeOperations, CommitAndBranches)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    repository.commitAll(u"start"_s);
    repository.write(u"a.txt"_s, "staged\n");
    repository.git({ u"add"_s, u"a.txt"_s });
    repository.write(u"a.txt"_s, "working\n");
    const QByteArray index = repository.index();

    EXPECT_EQ(userText(commit(repository.root(), u" \n\t"_s)), u"Commit message is required."_s);
    EXPECT_EQ(repository.index(), index);
    ASSERT_EQ(userText(commit(repository.root(), u"  Second \n"_s)), QString());
    EXPECT_EQ(repository.gitText({ u"log"_s, u"-1"_s, u"--format=%s"_s }), u"Second"_s);
    EXPECT_EQ(repository.read(u"a.txt"_s), "working\n") << "only what was staged is committed";

    EXPECT_EQ(userText(createBranch(repository.root(), u"  "_s)), u"Branch name is required."_s);
    ASSERT_EQ(userText(createBranch(repository.root(), u" topic "_s)), QString());
    EXPECT_EQ(repository.gitText({ u"branch"_s, u"--show-current"_s }), u"topic"_s);
    ASSERT_EQ(userText(switchBranch(repository.root(), u"\tmain \n"_s)), QString());
    EXPECT_EQ(repository.gitText({ u"branch"_s, u"--show-current"_s }), u"main"_s);

    // Names that git would read as an option or as a path never reach the working tree.
    EXPECT_EQ(userText(switchBranch(repository.root(), u"-f"_s)), u"Not a valid branch name: -f"_s);
    EXPECT_FALSE(switchBranch(repository.root(), u"a.txt"_s));
    EXPECT_EQ(userText(checkoutCommit(repository.root(), u"--orphan=x"_s)), u"Not a valid commit: --orphan=x"_s);
    EXPECT_EQ(repository.read(u"a.txt"_s), "working\n");

    const QString first = repository.gitText({ u"rev-parse"_s, u"HEAD~1"_s });
    repository.git({ u"stash"_s, u"-q"_s });
    ASSERT_EQ(userText(checkoutCommit(repository.root(), first)), QString());
    EXPECT_EQ(repository.gitText({ u"rev-parse"_s, u"HEAD"_s }), first);
    EXPECT_EQ(currentBranchName(repository.root()), u"detached"_s);
}

TEST(WorkingTreeOperations, PushSetsTheUpstreamOnce)
{
    TestRepository remote(u"origin.git"_s, false);
    remote.git({ u"init"_s, u"-q"_s, u"--bare"_s });
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    repository.commitAll(u"start"_s);

    EXPECT_EQ(userText(push(repository.root())), u"No Git remote configured for this repository."_s);
    repository.git({ u"remote"_s, u"add"_s, u"origin"_s, remote.root() });
    ASSERT_EQ(userText(push(repository.root())), QString());
    EXPECT_EQ(repository.gitText({ u"rev-parse"_s, u"--abbrev-ref"_s, u"main@{u}"_s }), u"origin/main"_s);
    repository.write(u"a.txt"_s, "b\n");
    repository.commitAll(u"next"_s);
    ASSERT_EQ(userText(push(repository.root())), QString());
    EXPECT_EQ(remote.gitText({ u"rev-parse"_s, u"main"_s }), repository.head());

    repository.git({ u"checkout"_s, u"-q"_s, u"--detach"_s });
    EXPECT_EQ(userText(push(repository.root())), u"Cannot push from detached HEAD."_s);
}

TEST(WorkingTreeOperations, PullRequestGoesThroughTheGitHubCLI)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    repository.commitAll(u"start"_s);
    const QString log = TestEnvironment::scratchHome() + u"/gh.log"_s;
    const QString bin = PathOverride::folderWithScript(
        u"bin"_s, u"gh"_s, "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '" + log.toUtf8() + "'\n");
    {
        const PathOverride gh(bin);
        ASSERT_EQ(userText(createPullRequest(repository.root())), QString());
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), repository.root().toUtf8() + "\npr\ncreate\n--fill\n--web\n--head\nmain\n");
    }
    {
        const PathOverride noGh(PathOverride::folderWithGitOnly(), true);
        EXPECT_EQ(userText(createPullRequest(repository.root())), u"GitHub CLI (`gh`) is not installed."_s);
        EXPECT_FALSE(isGitHubCLIInstalled());
    }
    repository.git({ u"checkout"_s, u"-q"_s, u"--detach"_s });
    const PathOverride gh(bin);
    QFile::remove(log);
    EXPECT_EQ(userText(createPullRequest(repository.root())), u"Cannot create a PR from detached HEAD."_s);
    EXPECT_FALSE(QFile::exists(log));
}

TEST(WorkingTreeOperations, InitializeRepository)
{
    const QString folder = TestEnvironment::scratchHome() + u"/project"_s;
    const QString file = TestEnvironment::writeFile(folder + u"/notes.txt"_s, "x");
    EXPECT_EQ(initializeRepository(u" \n"_s).error().output, u"No folder is selected."_s);
    EXPECT_EQ(initializeRepository(file).error().output, file + u" is not an existing folder."_s);
    EXPECT_EQ(
        initializeRepository(folder + u"/missing"_s).error().output, folder + u"/missing is not an existing folder."_s);
    for (int time = 0; time < 2; ++time) {
        const auto root = initializeRepository(u" "_s + folder + u" "_s);
        ASSERT_TRUE(root) << userMessage(root.error()).toStdString();
        EXPECT_EQ(*root, QFileInfo(folder).canonicalFilePath());
    }
}

// Each path's change between the refs is taken back or made again, binary files and new files
// included; the index is never touched. A file changed since is refused and left whole.
TEST(WorkingTreeOperations, ApplyTheChangeBetweenTwoRefs)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    repository.write(u"logo.png"_s, QByteArray("\x89PNG\0\x01", 6));
    repository.write(u".gitignore"_s, "*.log\n");
    repository.commitAll(u"start"_s);
    const auto before = captureWorkingTreeRef(repository.root());
    ASSERT_TRUE(before && *before);

    repository.write(u"a.txt"_s, "edited\n");
    repository.git({ u"add"_s, u"a.txt"_s });
    repository.write(u"logo.png"_s, QByteArray("\x89PNG\0\x02", 6));
    repository.write(u"dir/new [1].txt"_s, "new\n");
    repository.write(u"run.log"_s, "ignored\n");
    const QByteArray index = repository.index();
    const QStringList paths{ repository.path(u"a.txt"_s), u"logo.png"_s, u"dir/new [1].txt"_s, u"run.log"_s };
    const auto after = captureWorkingTreeRef(repository.root());
    ASSERT_TRUE(after && *after);

    const auto undone = applyChangeBetweenRefs(repository.root(), paths, **before, **after, true);
    ASSERT_TRUE(undone) << userMessage(undone.error()).toStdString();
    EXPECT_EQ(*undone, (RefChangeOutcome{ { u"a.txt"_s, u"logo.png"_s, u"dir/new [1].txt"_s }, {}, { u"run.log"_s } }));
    EXPECT_EQ(repository.read(u"a.txt"_s), "a\n");
    EXPECT_EQ(repository.read(u"logo.png"_s), QByteArray("\x89PNG\0\x01", 6));
    EXPECT_FALSE(QFile::exists(repository.path(u"dir/new [1].txt"_s)));
    EXPECT_EQ(repository.read(u"run.log"_s), "ignored\n");
    EXPECT_EQ(repository.index(), index);

    // The new file is back by hand, with other contents: making the change again refuses it.
    repository.write(u"dir/new [1].txt"_s, "mine\n");
    const auto redone = applyChangeBetweenRefs(repository.root(), paths, **before, **after, false);
    ASSERT_TRUE(redone) << userMessage(redone.error()).toStdString();
    EXPECT_EQ(redone->refused, QStringList{ u"dir/new [1].txt"_s });
    EXPECT_EQ(repository.read(u"a.txt"_s), "edited\n");
    EXPECT_EQ(repository.read(u"logo.png"_s), QByteArray("\x89PNG\0\x02", 6));
    EXPECT_EQ(repository.read(u"dir/new [1].txt"_s), "mine\n");
    EXPECT_EQ(repository.index(), index);

    EXPECT_EQ(
        userMessage(applyChangeBetweenRefs(repository.root(), { u"/etc/hosts"_s }, **before, **after, true).error()),
        u"/etc/hosts is outside the repository at %1."_s.arg(repository.root()));
    EXPECT_FALSE(applyChangeBetweenRefs(repository.root(), paths, u"--output=x"_s, **after, true));
}
