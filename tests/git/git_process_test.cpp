#include "git/detail/git_process.h"
#include "process_test_support.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

GitProcess::Request shell(const QString &script)
{
    GitProcess::Request request;
    request.program = u"sh"_s;
    request.arguments = { u"-c"_s, script };
    return request;
}

} // namespace

TEST(GitProcess, InputGoesInAndTheOutputsStayApart)
{
    GitProcess::Request request = shell(u"cat; echo \"$LC_ALL $GIT_OPTIONAL_LOCKS\" >&2; exit 3"_s);
    request.standardInput = QByteArray("patch text\n");
    const auto result = GitProcess::run(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitStatus, 3);
    EXPECT_EQ(result->standardOutput, "patch text\n");
    EXPECT_EQ(result->standardError, "C 0\n");
    EXPECT_FALSE(result->timedOut);
}

TEST(GitProcess, TimeLimitEndsTheChildAndWhatItStarted)
{
    GitProcess::Request request = shell(u"sleep 60 & echo $!; wait"_s);
    request.timeLimit = 300ms;
    const auto result = GitProcess::run(request);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->timedOut);
    const pid_t grandchild = result->standardOutput.trimmed().toInt();
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(processEnds(grandchild));
}

TEST(GitProcess, MissingProgram)
{
    GitProcess::Request request;
    request.program = u"corvane-no-such-program"_s;
    EXPECT_EQ(GitProcess::run(request).error(), GitProcess::StartError::NotFound);
}
