#include "git/git_actions.h"
#include "git_test_printers.h"
#include "model/diff/unified_diff.h"
#include "test_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GitActions;

namespace {

const RepositoryState noRepository{ std::nullopt, u"Current folder is not a Git repository."_s,
    { false, false, std::nullopt, u"Current folder is not a Git repository."_s }, false };

RepositoryState repositoryAt(
    const QString &root, GitPushAvailability push = { true, true, u"origin"_s, std::nullopt }, bool gh = true)
{
    return { root, QString(), std::move(push), gh };
}

SheetRequest ask(SheetAction action, const QString &text = {}, std::optional<QString> folder = std::nullopt)
{
    SheetRequest request;
    request.action = action;
    request.text = text;
    request.targetFolder = std::move(folder);
    return request;
}

// What the sheet gets back when the action does not start; "started: <progress text>" when it does.
QString refusalOrProgress(const SheetRequest &request, const RepositoryState &state)
{
    const auto task = prepareSheetAction(request, state);
    if (task)
        return u"started: "_s + task->progressText;
    return task.error().value_or(u"(nothing)"_s);
}

// The changed lines of a diff, without its headers.
QStringList changedLines(const QByteArray &diff)
{
    QStringList lines;
    for (const QByteArray &line : diff.split('\n')) {
        if ((line.startsWith('+') || line.startsWith('-')) && !line.startsWith("+++") && !line.startsWith("---"))
            lines.append(QString::fromUtf8(line));
    }
    return lines;
}

} // namespace

TEST(GitSheetActions, PreconditionsAndProgressTexts)
{
    const RepositoryState repository = repositoryAt(u"/repo"_s);
    const RepositoryState detached
        = repositoryAt(u"/repo"_s, { false, false, std::nullopt, u"Cannot push from detached HEAD."_s });
    const QString hash = u"0123456789abcdef0123456789abcdef01234567"_s;
    struct Case {
        SheetRequest request;
        RepositoryState state;
        QString expected;
    };
    const Case cases[] = {
        { ask(SheetAction::InitializeRepository, {}, u"/work"_s), repository, u"(nothing)"_s },
        { ask(SheetAction::InitializeRepository), noRepository, u"No folder is selected."_s },
        { ask(SheetAction::InitializeRepository, {}, u"/work"_s), noRepository,
            u"started: Initializing Git repository..."_s },
        { ask(SheetAction::SwitchBranch, u"  "_s), noRepository, u"Branch name is required."_s },
        { ask(SheetAction::SwitchBranch, u"dev"_s), noRepository, u"Current folder is not a Git repository."_s },
        { ask(SheetAction::SwitchBranch, u" dev\n"_s), repository, u"started: Switching to dev..."_s },
        { ask(SheetAction::CreateBranch, u" topic "_s), repository, u"started: Creating branch topic..."_s },
        { ask(SheetAction::Commit, u"\n"_s), repository, u"Commit message is required."_s },
        { ask(SheetAction::Commit, u"msg"_s), repository, u"started: Committing changes..."_s },
        { ask(SheetAction::Push), noRepository, u"Current folder is not a Git repository."_s },
        { ask(SheetAction::Push), detached, u"Cannot push from detached HEAD."_s },
        { ask(SheetAction::Push), repositoryAt(u"/repo"_s, { false, false, std::nullopt, std::nullopt }),
            u"Push is not available for the current branch."_s },
        { ask(SheetAction::Push), repository, u"started: Pushing branch..."_s },
        { ask(SheetAction::CreatePullRequest),
            repositoryAt(u"/repo"_s, { true, true, u"origin"_s, std::nullopt }, false),
            u"GitHub CLI (`gh`) is not installed."_s },
        { ask(SheetAction::CreatePullRequest), detached, u"Cannot push from detached HEAD."_s },
        { ask(SheetAction::CreatePullRequest), repository, u"started: Creating pull request..."_s },
        { ask(SheetAction::CheckoutCommit, u" "_s), noRepository, u"Missing commit hash."_s },
        { ask(SheetAction::CheckoutCommit, hash), noRepository, u"No Git repository selected."_s },
        { ask(SheetAction::CheckoutCommit, hash), repository, u"started: Checking out 01234567..."_s },
        { ask(SheetAction::CheckoutCommit, u"abc"_s), repository, u"started: Checking out abc..."_s },
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(refusalOrProgress(testCase.request, testCase.state), testCase.expected)
            << int(testCase.request.action) << " " << testCase.request.text.toStdString();
}

TEST(GitSheetActions, OutcomesOnARealRepository)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    repository.commitAll(u"start"_s);
    const RepositoryState state = repositoryAt(repository.root());
    const auto run = [&state](SheetAction action, const QString &text, bool stageAll = false) {
        SheetRequest request = ask(action, text);
        request.stageAll = stageAll;
        const auto task = prepareSheetAction(request, state);
        EXPECT_TRUE(task);
        return task ? runSheetAction(*task) : SheetOutcome{};
    };

    const SheetOutcome created = run(SheetAction::CreateBranch, u" topic "_s);
    EXPECT_EQ(created.statusText, u"Created and switched to topic"_s);
    EXPECT_EQ(created.message, std::nullopt);
    EXPECT_TRUE(created.refreshesGitState);
    EXPECT_EQ(run(SheetAction::SwitchBranch, u"main"_s).statusText, u"Now on main"_s);
    const SheetOutcome missing = run(SheetAction::SwitchBranch, u"nowhere"_s);
    EXPECT_EQ(missing.statusText, u"Branch switch failed"_s);
    EXPECT_EQ(missing.message, u"fatal: invalid reference: nowhere"_s);
    EXPECT_FALSE(missing.refreshesGitState);

    // A stage-all that fails (the index is locked) ends the commit before it runs.
    repository.write(u"b.txt"_s, "b\n");
    repository.write(u".git/index.lock"_s, "");
    const SheetOutcome locked = run(SheetAction::Commit, u"add b"_s, true);
    EXPECT_EQ(locked.statusText, u"Commit failed"_s);
    EXPECT_TRUE(locked.message && locked.message->contains(u"index.lock"_s)) << locked.message->toStdString();
    EXPECT_EQ(repository.gitText({ u"log"_s, u"-1"_s, u"--format=%s"_s }), u"start"_s);
    QFile::remove(repository.path(u".git/index.lock"_s));
    EXPECT_EQ(run(SheetAction::Commit, u"add b"_s, true).statusText, u"Commit created"_s);
    EXPECT_EQ(repository.gitText({ u"show"_s, u"--name-only"_s, u"--format="_s }), u"b.txt"_s);

    const QString first = repository.gitText({ u"rev-parse"_s, u"HEAD~1"_s });
    const SheetOutcome checkedOut = run(SheetAction::CheckoutCommit, first);
    EXPECT_EQ(checkedOut.statusText, u"Checked out "_s + first.left(8));
    EXPECT_TRUE(checkedOut.refreshesGitState && checkedOut.reloadsSessions);
}

// A merge stopped on a conflict: the commit is refused, naming the file, before a stage-all could
// take the conflict markers in; once the file is resolved and staged, the commit concludes it.
TEST(GitSheetActions, ACommitWaitsForTheMergesConflictsToBeResolved)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "base\n");
    repository.write(u"b.txt"_s, "b\n");
    repository.commitAll(u"start"_s);
    repository.mergeConflicting(u"a.txt"_s, "main\n", "topic\n");
    const QString head = repository.head();

    const auto merge = GitRepositoryService::mergeState(repository.root());
    ASSERT_TRUE(merge);
    EXPECT_EQ(*merge, (GitRepositoryService::MergeState{ true, { u"a.txt"_s } }));
    const auto snapshot = GitRepositoryService::loadSnapshot(repository.root(), 5);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->merge, *merge);

    SheetRequest commitAll = ask(SheetAction::Commit, u"merge topic"_s);
    commitAll.stageAll = true;
    const SheetOutcome refused = runSheetAction(*prepareSheetAction(commitAll, repositoryAt(repository.root())));
    EXPECT_EQ(refused.statusText, u"Commit failed"_s);
    EXPECT_EQ(refused.message,
        u"Resolve the conflicts in a.txt before committing: a commit now would take their conflict markers."_s);
    EXPECT_EQ(repository.head(), head);
    EXPECT_FALSE(repository.git({ u"ls-files"_s, u"-u"_s }).isEmpty()) << "still unmerged, nothing staged";
    EXPECT_FALSE(GitRepositoryService::commit(repository.root(), u"merge topic"_s)) << "the service refuses too";

    repository.write(u"a.txt"_s, "main and topic\n");
    repository.git({ u"add"_s, u"a.txt"_s });
    EXPECT_EQ(*GitRepositoryService::mergeState(repository.root()), (GitRepositoryService::MergeState{ true, {} }));
    EXPECT_EQ(runSheetAction(*prepareSheetAction(commitAll, repositoryAt(repository.root()))).statusText,
        u"Commit created"_s);
    EXPECT_EQ(repository.gitText({ u"rev-list"_s, u"--parents"_s, u"-n"_s, u"1"_s, u"HEAD"_s }).count(u' '), 2);
    EXPECT_EQ(*GitRepositoryService::mergeState(repository.root()), GitRepositoryService::MergeState());
}

// A merge stopped on a conflict in conf.txt while other.txt has a change of its own: the file in
// conflict is marked as such with its markers among its rows and no block to stage or revert;
// revert all leaves it out, saying so, and reverts the rest; stage all asks first; and a commit of
// staged markers is refused.
TEST(GitPanelActions, AFileInConflictIsKeptApart)
{
    TestRepository repository;
    repository.write(u"conf.txt"_s, "base\n");
    repository.write(u"other.txt"_s, "x\n");
    repository.commitAll(u"start"_s);
    repository.mergeConflicting(u"conf.txt"_s, "ours\n", "theirs\n");
    const QByteArray conflicted = *repository.read(u"conf.txt"_s);
    repository.write(u"other.txt"_s, "x\ny\n");
    const QString head = repository.head();

    const auto snapshot = GitRepositoryService::loadSnapshot(repository.root(), 5);
    ASSERT_TRUE(snapshot);
    const auto file
        = [&](const QString &path) { return *std::ranges::find(snapshot->diffFiles, path, &GitDiffFile::path); };
    EXPECT_TRUE(file(u"conf.txt"_s).isConflicted && file(u"conf.txt"_s).holdsConflictMarkers);
    EXPECT_FALSE(file(u"other.txt"_s).isConflicted || file(u"other.txt"_s).holdsConflictMarkers);
    EXPECT_EQ(snapshot->revertableSummary, (GitChangeSummary{ 1, 1, 0 }));
    EXPECT_EQ(revertAllQuestion(snapshot->revertableSummary, snapshot->diffFiles),
        u"Revert all discards the unstaged changes of 1 file: 1 line added and 0 lines removed. conf.txt is in "
        "conflict and stays as it is. This cannot be undone."_s);
    EXPECT_EQ(stageAllQuestion(snapshot->diffFiles),
        u"conf.txt still holds conflict markers. Staging marks the conflict resolved with the markers in the file. "
        "Stage all anyway?"_s);

    const auto parsed = loadWorkingTreeFileDiff(repository.root(), u"conf.txt"_s, std::nullopt, 1200);
    ASSERT_TRUE(parsed);
    QStringList rows;
    for (const GitDiffLine &row : parsed->rows) {
        rows.append(row.text);
        EXPECT_FALSE(row.actionPatchID) << row.text.toStdString();
    }
    EXPECT_EQ(rows, (QStringList{ u"<<<<<<< HEAD"_s, u"ours"_s, u"======="_s, u"theirs"_s, u">>>>>>> topic"_s }));
    EXPECT_TRUE(parsed->patchesByID.isEmpty());

    const auto reverted = run(BulkAction::RevertAllUnstaged, repository.root());
    ASSERT_TRUE(reverted) << GitRepositoryService::userMessage(reverted.error()).toStdString();
    EXPECT_EQ(*reverted, u"Reverted all unstaged changes. conf.txt is in conflict and stays as it is."_s);
    EXPECT_EQ(repository.read(u"other.txt"_s), "x\n");
    EXPECT_EQ(repository.read(u"conf.txt"_s), conflicted);
    EXPECT_FALSE(repository.git({ u"ls-files"_s, u"-u"_s }).isEmpty()) << "still in conflict";

    ASSERT_TRUE(run(BulkAction::StageAll, repository.root()));
    const auto committed = GitRepositoryService::commit(repository.root(), u"merge topic"_s);
    ASSERT_FALSE(committed);
    EXPECT_EQ(GitRepositoryService::userMessage(committed.error()),
        u"conf.txt still holds conflict markers: resolve them before committing."_s);
    EXPECT_EQ(repository.head(), head);
    SheetRequest commitAll = ask(SheetAction::Commit, u"merge topic"_s);
    commitAll.stageAll = true;
    EXPECT_EQ(runSheetAction(*prepareSheetAction(commitAll, repositoryAt(repository.root()))).message,
        u"conf.txt still holds conflict markers: resolve them before committing."_s);
    EXPECT_EQ(repository.head(), head);

    // Resolved but not yet staged: a commit that stages all first is refused before it stages.
    repository.git({ u"reset"_s, u"-q"_s, u"--"_s, u"conf.txt"_s });
    repository.write(u"conf.txt"_s, "ours and theirs\n");
    repository.git({ u"add"_s, u"conf.txt"_s });
    repository.write(u"other.txt"_s, "<<<<<<< mine\nx\n=======\ny\n>>>>>>> yours\n");
    const QByteArray index = repository.index();
    EXPECT_EQ(runSheetAction(*prepareSheetAction(commitAll, repositoryAt(repository.root()))).message,
        u"other.txt still holds conflict markers: resolve them before committing."_s);
    EXPECT_EQ(repository.index(), index) << "nothing staged";
    EXPECT_EQ(
        runSheetAction(*prepareSheetAction(ask(SheetAction::Commit, u"merge topic"_s), repositoryAt(repository.root())))
            .statusText,
        u"Commit created"_s);
    EXPECT_EQ(repository.gitText({ u"rev-list"_s, u"--parents"_s, u"-n"_s, u"1"_s, u"HEAD"_s }).count(u' '), 2);
}

// A `git mv` with a change of its own is one file under its new name: its rows are the change, and
// unstaging that change leaves the rename staged.
TEST(GitPanelActions, ARenameInTheIndexIsOneFile)
{
    TestRepository repository;
    repository.write(u"old_name.txt"_s, "one\ntwo\nthree\nfour\nfive\nsix\n");
    repository.commitAll(u"start"_s);
    repository.git({ u"mv"_s, u"old_name.txt"_s, u"new_name.txt"_s });
    repository.write(u"new_name.txt"_s, "one\ntwo\nthree\nfour\nfive\nsix\nseven\n");
    repository.git({ u"add"_s, u"new_name.txt"_s });

    const auto files = GitRepositoryService::workingTreeDiffFiles(repository.root());
    ASSERT_TRUE(files);
    GitDiffFile renamed{ u"new_name.txt"_s, 1, 0 };
    renamed.originalPath = u"old_name.txt"_s;
    EXPECT_EQ(*files, QList<GitDiffFile>{ renamed });

    const auto parsed = loadWorkingTreeFileDiff(repository.root(), u"new_name.txt"_s, u"old_name.txt"_s, 1200);
    ASSERT_TRUE(parsed);
    QStringList changed;
    for (const GitDiffLine &row : parsed->rows) {
        if (row.kind.type() == GitDiffLine::KindType::Addition || row.kind.type() == GitDiffLine::KindType::Deletion)
            changed.append(row.text);
    }
    EXPECT_EQ(changed, QStringList{ u"seven"_s });
    const GitDiffLine seven = *std::ranges::find(parsed->rows, u"seven"_s, &GitDiffLine::text);
    const auto unstage = prepareLineAction(LineAction::Unstage, repositoryAt(repository.root()),
        { { u"new_name.txt"_s, parsed->patchesByID } }, {}, u"new_name.txt"_s, seven);
    ASSERT_TRUE(unstage);
    ASSERT_TRUE(run(*unstage)) << unstage->patch.toStdString();
    EXPECT_EQ(repository.gitText({ u"status"_s, u"--porcelain"_s }), u"RM old_name.txt -> new_name.txt"_s);
    EXPECT_EQ(repository.read(u"new_name.txt"_s), "one\ntwo\nthree\nfour\nfive\nsix\nseven\n");
}

// A block staged from the panel shows in the file's staged rows after the unstaged ones; it can be
// unstaged from there and never staged again (which git would refuse as "patch does not apply").
TEST(GitPanelActions, AStagedBlockOffersUnstageOnly)
{
    TestRepository repository;
    repository.write(u"f.txt"_s, "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n");
    repository.commitAll(u"start"_s);
    repository.write(u"f.txt"_s, "ONE\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nTEN\n");
    repository.git({ u"add"_s, u"f.txt"_s });
    repository.write(u"f.txt"_s, "ONE\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten again\n");
    const QByteArray staged = repository.git({ u"diff"_s, u"--cached"_s });

    const auto parsed = loadWorkingTreeFileDiff(repository.root(), u"f.txt"_s, std::nullopt, 1200);
    ASSERT_TRUE(parsed);
    QStringList rows;
    for (const GitDiffLine &row : parsed->rows) {
        if (row.kind.type() == GitDiffLine::KindType::Addition || row.kind.type() == GitDiffLine::KindType::Deletion)
            rows.append((isStagedLine(row) ? u"staged "_s : QString()) + row.text);
    }
    EXPECT_EQ(rows,
        (QStringList{ u"TEN"_s, u"ten again"_s, u"staged one"_s, u"staged ONE"_s, u"staged ten"_s, u"staged TEN"_s }));
    const auto row = [&](const QString &text, bool isStaged) {
        return *std::ranges::find_if(
            parsed->rows, [&](const GitDiffLine &line) { return line.text == text && isStagedLine(line) == isStaged; });
    };
    const QHash<QString, QHash<QString, QString>> patches{ { u"f.txt"_s, parsed->patchesByID } };
    const RepositoryState state = repositoryAt(repository.root());
    const GitDiffLine stagedOne = row(u"ONE"_s, true);
    EXPECT_FALSE(prepareLineAction(LineAction::Stage, state, patches, {}, u"f.txt"_s, stagedOne));
    EXPECT_FALSE(prepareLineAction(LineAction::Revert, state, patches, {}, u"f.txt"_s, stagedOne));
    EXPECT_FALSE(prepareLineAction(LineAction::Unstage, state, patches, {}, u"f.txt"_s, row(u"ten again"_s, false)));

    const auto unstage = prepareLineAction(LineAction::Unstage, state, patches, {}, u"f.txt"_s, stagedOne);
    ASSERT_TRUE(unstage);
    EXPECT_EQ(unstage->key, u"unstage|f.txt|"_s + stagedOne.id);
    ASSERT_TRUE(run(*unstage));
    EXPECT_EQ(changedLines(repository.git({ u"diff"_s, u"--cached"_s })), (QStringList{ u"-ten"_s, u"+TEN"_s }));
    EXPECT_EQ(repository.read(u"f.txt"_s), "ONE\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten again\n");
    EXPECT_NE(repository.git({ u"diff"_s, u"--cached"_s }), staged);
    EXPECT_EQ(doneText(LineAction::Unstage), u"Unstaged change"_s);
}

TEST(GitPanelActions, LineActionsNeedAPatchAndRunOncePerRow)
{
    TestRepository repository;
    repository.write(u"f.txt"_s, "one\ntwo\nthree\n");
    repository.commitAll(u"start"_s);
    repository.write(u"f.txt"_s, "one\nTWO\nthree\n");
    const auto diff = GitRepositoryService::fileDiffText(repository.root(), u"f.txt"_s);
    ASSERT_TRUE(diff);
    const auto parsed = UnifiedDiff::parseUnifiedDiffLines(*diff, 1200);
    const QHash<QString, QHash<QString, QString>> patches{ { u"f.txt"_s, parsed.patchesByID } };
    const GitDiffLine context = parsed.rows[0];
    const GitDiffLine added = parsed.rows[2];
    ASSERT_EQ(added.text, u"TWO"_s);
    const RepositoryState state = repositoryAt(repository.root());

    EXPECT_FALSE(prepareLineAction(LineAction::Stage, noRepository, patches, {}, u"f.txt"_s, added));
    EXPECT_FALSE(prepareLineAction(LineAction::Stage, state, patches, {}, u"f.txt"_s, context));
    EXPECT_FALSE(prepareLineAction(LineAction::Stage, state, {}, {}, u"f.txt"_s, added)) << "patches not loaded";
    const QString key = lineActionKey(LineAction::Revert, u"f.txt"_s, added.id);
    EXPECT_EQ(key, u"revert|f.txt|"_s + added.id);
    EXPECT_FALSE(prepareLineAction(LineAction::Revert, state, patches, { key }, u"f.txt"_s, added));
    EXPECT_TRUE(isLineActionInFlight({ key }, u"f.txt"_s, added));

    const auto task = prepareLineAction(LineAction::Stage, state, patches, { key }, u"f.txt"_s, added);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->key, u"stage|f.txt|"_s + added.id);
    ASSERT_TRUE(run(*task));
    EXPECT_EQ(repository.git({ u"show"_s, u":f.txt"_s }), "one\nTWO\nthree\n");
    EXPECT_EQ(repository.read(u"f.txt"_s), "one\nTWO\nthree\n");
    const auto again = run(*task);
    ASSERT_FALSE(again) << "the block is staged already";
    EXPECT_TRUE(GitRepositoryService::userMessage(again.error()).startsWith(u"error: patch failed: f.txt:1"_s));
}

TEST(GitPanelActions, TargetFolderAndPullRequestReasons)
{
    EXPECT_EQ(gitTargetFolderPath(u"/"_s, u" /work/b \n"_s, u"/work/c"_s), u"/work/b"_s);
    EXPECT_EQ(gitTargetFolderPath(std::nullopt, u"  "_s, u"/work/c"_s), u"/work/c"_s);
    EXPECT_EQ(gitTargetFolderPath(std::nullopt, std::nullopt, u"/"_s), std::nullopt);

    EXPECT_EQ(pullRequestUnavailableReason(noRepository), u"Current folder is not a Git repository."_s);
    EXPECT_EQ(pullRequestUnavailableReason(repositoryAt(u"/r"_s)), u"Create PR is currently unavailable."_s);
    EXPECT_EQ(pullRequestUnavailableReason(repositoryAt(u"/r"_s, { true, false, u"origin"_s, std::nullopt }, false)),
        u"GitHub CLI (`gh`) is not installed."_s);
    EXPECT_EQ(pullRequestUnavailableReason(repositoryAt(u"/r"_s, { false, false, std::nullopt, std::nullopt })),
        u"Push is not available for the current branch."_s);
    EXPECT_FALSE(canPushGitBranch(noRepository));
    EXPECT_TRUE(canPushGitBranch(repositoryAt(u"/r"_s)));
}
