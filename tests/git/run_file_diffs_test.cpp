#include "git/diff_copied_marks.h"
#include "git/run_file_diffs.h"
#include "git_test_printers.h"
#include "test_repository.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace RunFileDiffs;

namespace {

QStringList rowTexts(const QList<GitDiffLine> &rows)
{
    QStringList texts;
    for (const GitDiffLine &row : rows) {
        if (row.kind.type() == GitDiffLine::KindType::Addition)
            texts.append(u'+' + row.text);
        else if (row.kind.type() == GitDiffLine::KindType::Deletion)
            texts.append(u'-' + row.text);
    }
    return texts;
}

// A run that changed a.txt ("a" to "b") between its two refs; afterwards the user changed it to "c".
struct RunInRepository {
    TestRepository repository;
    QString baseline;
    QString final;

    RunInRepository()
    {
        repository.write(u"a.txt"_s, "a\n");
        repository.commitAll(u"start"_s);
        baseline = *GitRepositoryService::captureWorkingTreeRef(repository.root()).value();
        repository.write(u"a.txt"_s, "b\n");
        final = *GitRepositoryService::captureWorkingTreeRef(repository.root()).value();
        repository.write(u"a.txt"_s, "c\n");
    }
};

} // namespace

TEST(RunFileDiffs, PathGivenToGit)
{
    const QString root = TestEnvironment::scratchHome() + u"/repo"_s;
    const QList<GitDiffFile> changed{ { u"src/App.cpp"_s, 1, 0 }, { u"docs/readme.md"_s, 1, 0 },
        { u"a/same.txt"_s, 1, 0 }, { u"b/same.txt"_s, 1, 0 } };
    struct Case {
        QString path;
        QString expected;
    };
    const Case cases[] = {
        { u" src/App.cpp "_s, u"src/App.cpp"_s },
        { root + u"/src/../lib/x.h"_s, u"lib/x.h"_s },
        { u"~/repo/new.txt"_s, u"new.txt"_s },
        { u"/elsewhere/APP.CPP"_s, u"src/App.cpp"_s },
        { u"/elsewhere/same.txt"_s, u"/elsewhere/same.txt"_s },
        { u"README.md"_s, u"docs/readme.md"_s },
        { u"/outside/none.txt\n"_s, u"/outside/none.txt"_s },
        { u"  "_s, u"  "_s },
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(repositoryRelativeDiffPath(testCase.path, root, changed), testCase.expected)
            << testCase.path.toStdString();
}

TEST(RunFileDiffs, RowsBetweenTheRunsRefsElseOfTheWorkingTree)
{
    RunInRepository run;
    const QString root = run.repository.root();
    const auto between = loadRows(root, u"a.txt"_s, u" "_s + run.baseline, run.final + u"\n"_s);
    ASSERT_TRUE(between);
    EXPECT_EQ(rowTexts(*between), (QStringList{ u"-a"_s, u"+b"_s }));

    const QStringList working{ u"-a"_s, u"+c"_s };
    EXPECT_EQ(rowTexts(loadRows(root, u"a.txt"_s, run.final, run.final).value()), working) << "identical refs";
    EXPECT_EQ(rowTexts(loadRows(root, u"a.txt"_s, run.baseline, std::nullopt).value()), working);
    EXPECT_FALSE(loadRows(root, u"a.txt"_s, u"deadbeef"_s, run.final)) << "a failure for the caller's fallback";
}

TEST(RunFileDiffs, CopyingOneFilesDiff)
{
    RunInRepository run;
    const QString root = run.repository.root();
    EXPECT_EQ(prepareCopy(std::nullopt, u"a.txt"_s, {}, {}, {}, {}).error(), u"No repository selected"_s);
    EXPECT_EQ(prepareCopy(root, u" "_s, {}, {}, {}, {}).error(), std::nullopt);
    EXPECT_EQ(prepareCopy(root, u"a.txt"_s, u" run "_s, {}, {}, { u"run|a.txt"_s }).error(), std::nullopt);

    const auto task = prepareCopy(root, u" a.txt "_s, u"run"_s, u" "_s + run.baseline, run.final, {});
    ASSERT_TRUE(task);
    EXPECT_EQ(task->key, u"run|a.txt"_s);
    const CopyOutcome copied = finishCopy(*task, copyText(*task));
    EXPECT_EQ(copied.statusText, std::nullopt);
    ASSERT_TRUE(copied.clipboardText);
    EXPECT_TRUE(copied.clipboardText->startsWith(u"diff --git a/a.txt b/a.txt\n"_s));
    EXPECT_TRUE(copied.clipboardText->endsWith(u"-a\n+b\n"_s)) << "a patch ends with its line feed";
    EXPECT_EQ(copied.successText, u"Copied diff for a.txt"_s);

    // The working tree's copy goes back through `git apply`: taken back, the file is as committed.
    // A last context line that is empty (one space) must survive the copy for that.
    run.repository.write(u"blank.txt"_s, "x\n\n");
    run.repository.git({ u"add"_s, u"blank.txt"_s });
    run.repository.git({ u"commit"_s, u"-q"_s, u"-m"_s, u"blank line"_s });
    run.repository.write(u"blank.txt"_s, "y\n\n");
    const auto workingTree = prepareCopy(root, u"blank.txt"_s, std::nullopt, {}, {}, {});
    EXPECT_EQ(workingTree->key, u"blank.txt"_s);
    const auto workingCopy = finishCopy(*workingTree, copyText(*workingTree)).clipboardText;
    ASSERT_TRUE(workingCopy);
    EXPECT_TRUE(workingCopy->endsWith(u"-x\n+y\n \n"_s)) << workingCopy->toStdString();
    run.repository.git({ u"apply"_s, u"-R"_s, u"-"_s }, workingCopy->toUtf8());
    EXPECT_EQ(run.repository.read(u"blank.txt"_s), "x\n\n");

    const auto aTxt = prepareCopy(root, u"a.txt"_s, std::nullopt, {}, {}, {});

    EXPECT_TRUE(finishCopy(*aTxt, copyText(*aTxt)).clipboardText->endsWith(u"-a\n+c\n"_s));
    run.repository.git({ u"checkout"_s, u"a.txt"_s });
    EXPECT_EQ(finishCopy(*aTxt, copyText(*aTxt)).statusText, u"No diff to copy"_s);
    const auto broken = prepareCopy(root, u"a.txt"_s, u"run"_s, u"deadbeef"_s, run.final, {});
    const CopyOutcome failed = finishCopy(*broken, copyText(*broken));
    EXPECT_TRUE(failed.statusText->startsWith(u"Copy failed: fatal: bad revision 'deadbeef'"_s))
        << failed.statusText->toStdString();
}

TEST(RunFileDiffs, ClipboardGetsTheTextAsGiven)
{
    QStringList written;
    const auto writer = [&written](bool accepts) {
        return [&written, accepts](const QString &text) {
            written.append(text);
            return accepts;
        };
    };
    const PasteboardOutcome blank = copyToPasteboard(u" \n"_s, u"Copied"_s, writer(true));
    EXPECT_FALSE(blank.copied);
    EXPECT_EQ(blank.statusText, u"Nothing to copy"_s);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(copyToPasteboard(u"x"_s, u"Copied"_s, writer(false)).statusText, u"Copy failed"_s);
    // A diff keeps the line feed that ends its last line.
    const PasteboardOutcome copied = copyToPasteboard(u"-a\n+b\n"_s, u"Copied"_s, writer(true));
    EXPECT_TRUE(copied.copied);
    EXPECT_EQ(copied.statusText, u"Copied"_s);
    EXPECT_EQ(written.last(), u"-a\n+b\n"_s);
}

TEST(DiffCopiedMarks, MarkLastsUntilAfterTheNewestCopy)
{
    VirtualClock clock;
    int changes = 0;
    DiffCopiedMarks marks(clock, [&changes] { ++changes; });
    marks.mark(u"a.txt"_s);
    clock.advance(1s);
    marks.mark(u"a.txt"_s);
    marks.mark(u"b.txt"_s);
    clock.advance(1199ms);
    EXPECT_EQ(marks.keys(), (QSet<QString>{ u"a.txt"_s, u"b.txt"_s })) << "1.2 s after the second copy of a.txt";
    clock.advance(1ms);
    EXPECT_TRUE(marks.keys().isEmpty());
    EXPECT_EQ(changes, 4) << "two marks set, two cleared";
}
