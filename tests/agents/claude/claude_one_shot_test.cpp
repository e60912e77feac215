#include "agents/claude/claude_one_shot.h"
#include "one_shot_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClaudeCLIService;

TEST(ClaudeOneShot, KeepsThePipesApartAndPutsTheAnswerLast)
{
    const QString claude = writeFakeClaude(R"(echo "warning: noisy" >&2
printf 'first\n\nsecond\n'
exit 3
)");
    const auto output = runOneShot(claude, { .arguments = { u"anything"_s } });
    ASSERT_TRUE(output) << userMessage(output.error()).toStdString();
    EXPECT_EQ(output->standardOutput, u"first\nsecond"_s);
    EXPECT_EQ(output->standardError, u"warning: noisy"_s);
    EXPECT_EQ(output->combined(), u"warning: noisy\nfirst\nsecond"_s);
    EXPECT_EQ(output->exitStatus, 3);
    EXPECT_FALSE(output->succeeded());
}

TEST(ClaudeOneShot, RunsWithStandardInputClosedInTheHomeFolderWithTheOverrides)
{
    // A child that inherited an open standard input would wait here for ever.
    const QString claude = writeFakeClaude(R"(cat
pwd -P
echo "$CORVANE_TEST_VALUE"
)");
    const auto output = runOneShot(claude,
        { .arguments = {},
            .workingDirectory = u"/no/such/folder"_s,
            .environmentOverrides = { { u"CORVANE_TEST_VALUE"_s, u"given"_s } },
            .timeLimit = 20s });
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->timedOut);
    EXPECT_EQ(output->standardOutput, QDir::homePath() + u"\ngiven"_s);
}

TEST(ClaudeOneShot, StopsAChildAtItsTimeLimit)
{
    const QString claude = writeFakeClaude("echo started\nexec sleep 60\n");
    QElapsedTimer timer;
    timer.start();
    const auto output = runOneShot(claude, { .arguments = {}, .timeLimit = 300ms });
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->timedOut);
    EXPECT_FALSE(output->succeeded());
    EXPECT_EQ(output->standardOutput, u"started"_s);
    EXPECT_LT(timer.elapsed(), 30'000) << "the child was not stopped";
}

TEST(ClaudeOneShot, ALaunchFailureIsAnError)
{
    const auto output = runOneShot(TestEnvironment::scratchHome() + u"/missing/claude"_s, { .arguments = {} });
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), ChildProcessError::NotFound);
}

TEST(ClaudeOneShot, LoginRequiredMessage)
{
    const QString base = loginRequiredSentence();
    EXPECT_EQ(
        base, u"Claude CLI login is required. Click \"Open Claude Code Login\" and complete `claude auth login`."_s);
    const struct {
        QString detail;
        QString expected;
    } cases[] = {
        { {}, base },
        { u" \n\t"_s, base },
        { u"  Not logged in \n"_s, base + u"\n\nNot logged in"_s },
        { base, base },
        { u"  "_s + base + u"\n\nmore"_s, base + u"\n\nmore"_s },
    };
    for (const auto &test : cases)
        EXPECT_EQ(loginRequiredMessage(test.detail), test.expected) << test.detail.toStdString();
}

TEST(ClaudeOneShot, RunsWorkOnAThreadOfItsOwn)
{
    QThread *const caller = QThread::currentThread();
    QFuture<bool> future = runOnOwnThread([caller] { return QThread::currentThread() != caller; });
    future.waitForFinished();
    ASSERT_EQ(future.resultCount(), 1);
    EXPECT_TRUE(future.result());
}
