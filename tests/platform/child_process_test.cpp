#include "platform/child_process.h"
#include "platform/line_framer.h"
#include "process_test_support.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct FramingCase {
    const char *name;
    std::vector<QByteArray> chunks;
    QStringList lines;
    friend void PrintTo(const FramingCase &test, std::ostream *out) { *out << test.name; }
};

class LineFraming : public testing::TestWithParam<FramingCase>
{
};

ChildProcessCommand shell(const QString &script)
{
    return { u"/bin/sh"_s, { u"-c"_s, script }, QProcessEnvironment::systemEnvironment(), {}, {}, {} };
}

} // namespace

TEST_P(LineFraming, DeliversTheLinesOfAStream)
{
    LineFramer framer;
    QStringList lines;
    const auto handler = [&](QByteArrayView line) { lines.append(QString::fromUtf8(line)); };
    for (const QByteArray &chunk : GetParam().chunks)
        framer.feed(chunk, handler);
    framer.finish(handler);
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Framer, LineFraming,
    testing::Values(FramingCase{ "LastLineWithoutLineFeed", { "one\ntwo" }, { u"one"_s, u"two"_s } },
        FramingCase{ "CarriageReturnIsTrimmed", { "one\r\ntwo\r\n" }, { u"one"_s, u"two"_s } },
        FramingCase{ "BlanksAreKeptEmptyLinesDropped", { "\n   \n\t x \n\r\n" }, { u"   "_s, u"\t x "_s } },
        FramingCase{ "UnicodeLineSeparatorsAreTrimmed", { "\xe2\x80\xa8text\xc2\x85\n" }, { u"text"_s } },
        FramingCase{ "EveryNewlineCharacterIsTrimmedOthersKept",
            { "\x0b\x0c\xe2\x80\xa9"
              "a\xc2\x85"
              "b\xe2\x80\xa8\xc2\xa0\r\n\xc2\x85\xe2\x80\xa9\x0b" },
            { u"a\u0085b\u2028\u00a0"_s } },
        FramingCase{ "ByteOrderMarkStartingALineIsLeftOut", { "\xef\xbb\xbfone\ntwo \xef\xbb\xbf\n" },
            { u"one"_s, u"two \ufeff"_s } },
        FramingCase{ "InvalidUtf8IsReadAsReplacementCharacters", { "good\n\xff\xfe bad\nafter" },
            { u"good"_s, u"\ufffd\ufffd bad"_s, u"after"_s } },
        FramingCase{ "LinesAndCharactersSplitAcrossChunks", { "fir", "st\nsec", "ond \xc3", "\xa9\n", "\nthird" },
            { u"first"_s, u"second \u00e9"_s, u"third"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChildProcess, DeliversBothPipesAndTheExitStatus)
{
    LineSink out, err;
    ChildProcess process(shell(u"printf 'a\\nb'; echo oops >&2; exit 3"_s), out.handler(), err.handler());
    ASSERT_TRUE(process.start());
    const ChildExit exit = process.waitForFinished();
    EXPECT_EQ(exit, (ChildExit{ 3, false, false, false }));
    EXPECT_EQ(out.lines(), (QStringList{ u"a"_s, u"b"_s }));
    EXPECT_EQ(err.lines(), QStringList{ u"oops"_s });
}

TEST(ChildProcess, StandardInputIsTheGivenDataOrClosed)
{
    for (const std::optional<QByteArray> &input :
        { std::optional<QByteArray>(), std::optional<QByteArray>("x\ny\n") }) {
        LineSink out, err;
        ChildProcessCommand command = shell(u"cat; echo end"_s);
        command.standardInput = input;
        ChildProcess process(command, out.handler(), err.handler());
        ASSERT_TRUE(process.start());
        EXPECT_EQ(process.waitForFinished().status, 0);
        EXPECT_EQ(out.lines(), input ? (QStringList{ u"x"_s, u"y"_s, u"end"_s }) : QStringList{ u"end"_s });
    }
}

TEST(ChildProcess, RunsInTheGivenFolderOrInOurs)
{
    const QString folder = TestEnvironment::scratchHome() + u"/work"_s;
    QDir().mkpath(folder);
    for (const auto &[given, expected] :
        { std::pair{ folder, folder }, std::pair{ folder + u"/missing"_s, QDir::currentPath() } }) {
        LineSink out, err;
        ChildProcessCommand command = shell(u"pwd -P"_s);
        command.workingDirectory = given;
        ChildProcess process(command, out.handler(), err.handler());
        ASSERT_TRUE(process.start());
        process.waitForFinished();
        EXPECT_EQ(out.lines(), QStringList{ QDir(expected).canonicalPath() });
    }
}

TEST(ChildProcess, EnvironmentIsExactlyTheGivenOne)
{
    QProcessEnvironment environment;
    environment.insert(u"ONLY"_s, u"this"_s);
    LineSink out, err;
    ChildProcess process({ u"/usr/bin/env"_s, {}, environment, {}, {}, {} }, out.handler(), err.handler());
    ASSERT_TRUE(process.start());
    process.waitForFinished();
    EXPECT_EQ(out.lines(), QStringList{ u"ONLY=this"_s });
}

TEST(ChildProcess, MissingProgramIsAnError)
{
    LineSink out, err;
    for (const QString &program : { TestEnvironment::scratchHome() + u"/no-such-program"_s, u"no-such-program"_s }) {
        ChildProcess process(
            { program, {}, QProcessEnvironment::systemEnvironment(), {}, {}, {} }, out.handler(), err.handler());
        const auto started = process.start();
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error(), ChildProcessError::NotFound);
    }
}

TEST(ChildProcess, ByteModeHandsOverTheBytesAsWritten)
{
    QByteArray out;
    QByteArray err;
    ChildProcessCommand command = shell(u"printf 'a\\r\\n\\000\\377\\n\\nend'; printf '\\r\\n' >&2"_s);
    command.output = ChildOutput::Bytes;
    ChildProcess process(
        command, [&out](QByteArrayView bytes) { out += bytes; }, [&err](QByteArrayView bytes) { err += bytes; });
    ASSERT_TRUE(process.start());
    EXPECT_TRUE(process.waitForFinished().succeeded());
    EXPECT_EQ(out, QByteArray("a\r\n\0\xff\n\nend", 10));
    EXPECT_EQ(err, QByteArray("\r\n"));
}

// A child of its own session has no controlling terminal to prompt on; without, it shares ours.
TEST(ChildProcess, OwnSessionMakesTheChildItsLeader)
{
    for (const bool ownSession : { false, true }) {
        LineSink out, err;
        ChildProcessCommand command = shell(u"echo $$ $(cut -d' ' -f6 /proc/$$/stat)"_s);
        command.ownSession = ownSession;
        ChildProcess process(command, out.handler(), err.handler());
        ASSERT_TRUE(process.start());
        process.waitForFinished();
        ASSERT_EQ(out.lines().size(), 1);
        const QStringList ids = out.lines().first().split(u' ');
        ASSERT_EQ(ids.size(), 2);
        EXPECT_EQ(ids[0] == ids[1], ownSession) << out.lines().first().toStdString();
    }
}

TEST(ChildProcess, EndsWhenTheChildExitsThoughAGrandchildHoldsItsPipes)
{
    LineSink out, err;
    ChildProcess process(shell(u"sleep 30 & echo $!; echo done"_s), out.handler(), err.handler());
    ASSERT_TRUE(process.start());
    QElapsedTimer timer;
    timer.start();
    const ChildExit exit = process.waitForFinished();
    const auto elapsed = timer.elapsed();

    ASSERT_EQ(out.lines().size(), 2);
    const pid_t grandchild = out.lines().at(0).toInt();
    EXPECT_EQ(out.lines().at(1), u"done"_s);
    EXPECT_EQ(exit.status, 0);
    EXPECT_LT(elapsed, 5000) << "the run waited for the grandchild";
    ::kill(grandchild, SIGKILL);
}

TEST(ChildProcess, TimeLimitTerminatesTheProcessGroup)
{
    LineSink out, err;
    ChildProcessCommand command = shell(u"sleep 30 & echo $!; wait"_s);
    // Long enough for a loaded machine to start the shell and print the id before the limit.
    command.timeLimit = 1500ms;
    ChildProcess process(command, out.handler(), err.handler());
    ASSERT_TRUE(process.start());
    const ChildExit exit = process.waitForFinished();

    EXPECT_TRUE(exit.timedOut);
    EXPECT_TRUE(exit.endedBySignal);
    EXPECT_EQ(exit.status, SIGTERM);
    ASSERT_EQ(out.lines().size(), 1);
    EXPECT_TRUE(processEnds(out.lines().at(0).toInt()));
}

TEST(ChildProcess, StopKillsAGroupThatIgnoresTermination)
{
    LineSink out, err;
    ChildProcess process(shell(u"trap '' TERM; sleep 30 & echo $!; wait"_s), out.handler(), err.handler());
    ASSERT_TRUE(process.start());
    ASSERT_TRUE(waitUntil([&] { return !out.lines().isEmpty(); }));
    process.terminate();
    const ChildExit exit = process.waitForFinished();

    EXPECT_TRUE(exit.stopped);
    EXPECT_TRUE(exit.endedBySignal);
    EXPECT_EQ(exit.status, SIGKILL);
    EXPECT_TRUE(processEnds(out.lines().at(0).toInt()));
}

TEST(ChildProcess, StopLeavesNothingOfTheGroupWhenTheChildItselfEndsAtOnce)
{
    LineSink out, err;
    ChildProcess process(shell(u"(trap '' TERM; sleep 30) & echo $!; wait"_s), out.handler(), err.handler());
    ASSERT_TRUE(process.start());
    ASSERT_TRUE(waitUntil([&] { return !out.lines().isEmpty(); }));
    const auto group = static_cast<pid_t>(process.processId());
    process.terminate();
    const ChildExit exit = process.waitForFinished();

    EXPECT_TRUE(exit.stopped);
    EXPECT_EQ(exit.status, SIGTERM) << "the child itself ended on SIGTERM";
    EXPECT_TRUE(processEnds(out.lines().at(0).toInt())) << "its child that ignored SIGTERM was killed";
    EXPECT_TRUE(waitUntil([group] { return ::kill(-group, 0) != 0 && errno == ESRCH; }));
}

TEST(ChildProcess, StopDuringTheLaunchIsNotLost)
{
    LineSink out, err;
    ChildProcess process(shell(u"sleep 30"_s), out.handler(), err.handler());
    process.terminate();
    ASSERT_TRUE(process.start());
    const ChildExit exit = process.waitForFinished();
    EXPECT_TRUE(exit.stopped);
    EXPECT_TRUE(exit.endedBySignal);
    EXPECT_EQ(exit.status, SIGTERM);
}

TEST(ChildProcess, InteractiveInputIsAConversationUntilClosed)
{
    LineSink out, err;
    ChildProcessCommand command = shell(u"while read -r line; do echo \"got $line\"; done; echo closed"_s);
    command.interactiveInput = true;
    ChildProcess process(command, out.handler(), err.handler());
    ASSERT_TRUE(process.start());
    ASSERT_TRUE(process.writeStandardInput("one\n"));
    ASSERT_TRUE(waitUntil([&] { return !out.lines().isEmpty(); }));
    std::thread other([&] { EXPECT_TRUE(process.writeStandardInput("two\n")); });
    other.join();
    process.closeStandardInput();
    EXPECT_EQ(process.writeStandardInput("three\n").error(), ChildInputError::Closed);
    EXPECT_EQ(process.waitForFinished().status, 0);
    EXPECT_EQ(out.lines(), (QStringList{ u"got one"_s, u"got two"_s, u"closed"_s }));
}

TEST(ChildProcess, WritingToAChildThatStoppedReadingFailsQuietly)
{
    LineSink out, err;
    ChildProcessCommand command = shell(u"exec 0<&-; echo ready; sleep 30"_s);
    command.interactiveInput = true;
    ChildProcess process(command, out.handler(), err.handler());
    ASSERT_TRUE(process.start());
    ASSERT_TRUE(waitUntil([&] { return !out.lines().isEmpty(); }));
    // The pipe has no reader any more: the write fails with EPIPE and its SIGPIPE does not end us.
    EXPECT_EQ(process.writeStandardInput("lost\n").error(), ChildInputError::NotReading);
    process.terminate();
    process.waitForFinished();
}

TEST(ChildProcess, TerminateAfterGivesTheChildItsGraceFirst)
{
    struct Case {
        const char *script;
        bool terminated;
    };
    for (const Case &test : { Case{ "read -r _; exit 4", false }, Case{ "sleep 30", true } }) {
        LineSink out, err;
        ChildProcessCommand command = shell(QString::fromUtf8(test.script));
        command.interactiveInput = true;
        ChildProcess process(command, out.handler(), err.handler());
        ASSERT_TRUE(process.start());
        process.closeStandardInput();
        process.terminateAfter(300ms);
        const ChildExit exit = process.waitForFinished();
        EXPECT_EQ(exit.endedBySignal, test.terminated) << test.script;
        EXPECT_EQ(exit.status, test.terminated ? SIGTERM : 4) << test.script;
        EXPECT_FALSE(exit.stopped) << test.script;
    }
}

// The application killed outright (a crash, the out-of-memory killer): its child and everything the
// child started in its group end with it.
TEST(ChildProcess, NothingOfTheGroupOutlivesAKilledParent)
{
    QProcess host;
    host.start(QStringLiteral(CHILD_PROCESS_HOST), { u"sleep 300 & echo started; sleep 300"_s });
    ASSERT_TRUE(host.waitForStarted());
    QByteArray output;
    pid_t group = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            host.waitForReadyRead(10);
            output += host.readAllStandardOutput();
            for (const QByteArray &line : output.split('\n'))
                group = line.toInt() > 0 ? line.toInt() : group;
            return group > 0 && output.contains("child: started");
        },
        20s))
        << output.constData();
    ASSERT_GT(group, 0);
    ASSERT_GE(livingGroupMembers(group).size(), 2);

    ::kill(static_cast<pid_t>(host.processId()), SIGKILL);
    host.waitForFinished();
    EXPECT_TRUE(waitUntil([group] { return livingGroupMembers(group).isEmpty(); }, 2s));
}

// Quitting ends every child that still runs, also one that ignores SIGTERM, and waits for them.
TEST(ChildProcess, EndAllEndsEveryRunningChild)
{
    LineSink out, err;
    ChildProcess polite(shell(u"echo ready; sleep 300"_s), out.handler(), err.handler());
    ChildProcess stubborn(shell(u"trap '' TERM; echo ready; sleep 300 & wait"_s), out.handler(), err.handler());
    ASSERT_TRUE(polite.start());
    ASSERT_TRUE(stubborn.start());
    ASSERT_TRUE(waitUntil([&] { return out.lines().size() == 2; }));
    std::thread waiters([&] {
        std::thread other([&] { polite.waitForFinished(); });
        stubborn.waitForFinished();
        other.join();
    });
    EXPECT_EQ(ChildProcess::runningCount(), 2);
    EXPECT_TRUE(ChildProcess::endAll(10s));
    EXPECT_EQ(ChildProcess::runningCount(), 0);
    waiters.join();
    EXPECT_TRUE(livingGroupMembers(static_cast<pid_t>(stubborn.processId())).isEmpty());
}
