#include "agents/codex/app_server_runner.h"
#include "fake_codex.h"
#include "qt_test_printers.h"

#include <QFile>

#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

// The run's own handling of its child, with small app servers written in sh.

namespace {

// Answers the handshake, completes the turn, then does `after`.
QByteArray completingServer(const QByteArray &after)
{
    return "echo $$ > \"$0.pid\"\n"
           "read -r _; echo '{\"id\":1,\"result\":{}}'\n"
           "read -r _; read -r _; echo '{\"id\":2,\"result\":{\"thread\":{\"id\":\"T\"}}}'\n"
           "read -r _; echo '{\"id\":3,\"result\":{\"turn\":{\"id\":\"U\"}}}'\n"
           "echo '{\"method\":\"turn/completed\",\"params\":{\"threadId\":\"T\",\"turn\":{\"id\":\"U\",\"status\":"
           "\"completed\"}}}'\n"
        + after + "\n";
}

AppServerRunRequest fakeRequest(const QString &executable)
{
    AppServerRunRequest request;
    request.executable = executable;
    request.turn.prompt = u"hi"_s;
    request.turn.projectPath = TestEnvironment::scratchHome() + u"/missing-project"_s;
    request.turn.runID = QUuid::createUuid();
    return request;
}

qint64 pidOf(const QString &executable)
{
    QFile file(executable + u".pid"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

} // namespace

TEST(AppServerRunner, AServerThatStaysAfterItsTurnIsEndedAndReaped)
{
    const struct {
        const char *name;
        const char *after;
        qint32 exitStatus;
    } cases[] = {
        { "ExitsAtEndOfInput", "cat > /dev/null; exit 0", 0 },
        { "KeepsRunning", "exec sleep 30", 128 + SIGTERM },
        { "IgnoresTermination", "trap '' TERM; while :; do sleep 1; done", 128 + SIGKILL },
    };
    for (const auto &test : cases) {
        const QString codex = writeFakeCodex(
            TestEnvironment::scratchHome() + u"/"_s + QString::fromUtf8(test.name), completingServer(test.after));
        const auto result = runWithAppServer(fakeRequest(codex), {}, {});
        ASSERT_TRUE(result) << test.name;
        EXPECT_EQ(*result, (AppServerRunResult{ test.exitStatus, true, std::nullopt })) << test.name;
        EXPECT_NE(::kill(static_cast<pid_t>(pidOf(codex)), 0), 0) << test.name << ": not reaped";
    }
}

TEST(AppServerRunner, AServerThatEndsEarlyIsNoProtocolError)
{
    const QString codex
        = writeFakeCodex(TestEnvironment::scratchHome() + u"/early"_s, "read -r _; echo gone >&2; exit 3\n");
    QStringList stderrLines;
    const auto result
        = runWithAppServer(fakeRequest(codex), {}, [&](const QString &line) { stderrLines.append(line); });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (AppServerRunResult{ 3, false, std::nullopt }));
    EXPECT_EQ(stderrLines, QStringList{ u"gone"_s });
}

TEST(AppServerRunner, AMissingCodexIsNotFound)
{
    const auto missing = runWithAppServer(fakeRequest(TestEnvironment::scratchHome() + u"/no-codex"_s), {}, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), AgentCLIError::binaryNotFound(AgentCLI::Codex));
}
