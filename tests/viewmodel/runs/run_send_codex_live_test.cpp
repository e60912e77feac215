// Whole Codex conversations of a window without a view: Send runs the real codex app server against
// the loopback Responses mock, the answer streams into the run's record, and a Stop ends the run.

#include "live_run_support.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/codex_run_route.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

std::optional<ClaudeThreadSummary> listedThread(AppViewModel &vm, const QString &sessionID)
{
    for (const ClaudeThreadFolder &folder : vm.threadsFeature().state().folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.sessionID == sessionID)
                return thread;
        }
    }
    return std::nullopt;
}

class CodexSendLive : public LiveRunWindow
{
};

} // namespace

TEST_F(CodexSendLive, NewChatAnswersIsListedAsCodexAndTheNextSendResumesItsThread)
{
    const NotificationLines notifications;
    ASSERT_NO_FATAL_FAILURE(
        startWindow({ u"--scenario"_s, u"script"_s, u"--script"_s,
                        codexAnswerScript({ { u"once more?"_s, u"PONG again"_s }, { u"PONG"_s, u"PONG"_s } }),
                        u"--chunk"_s, u"2"_s },
            Credentials::Present, AgentCli::Codex));
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::FullAccess);
    send(u"Reply with PONG"_s);
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Running Codex..."_s);
    ASSERT_TRUE(waitForRunsToEnd());

    const QString sessionID
        = m_vm->conversationFeature().state().selectedThread.get().value_or(ClaudeThreadSummary()).sessionID;
    ASSERT_FALSE(sessionID.isEmpty()) << "the new chat's thread is selected; status: "
                                      << m_vm->sessionFeature().state().statusText.get().toStdString();
    const QList<AgentRunRecord> runs = storedRuns(sessionID);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].status, AgentRunStatus::Completed);
    EXPECT_EQ(runs[0].finalSummary, u"PONG"_s);
    EXPECT_EQ(runs[0].modelProvider, AIProvider::Codex);
    const std::optional<ClaudeThreadSummary> thread = listedThread(*m_vm, sessionID);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->provider, AIProvider::Codex);
    EXPECT_EQ(thread->projectPath, m_project);
    EXPECT_EQ(m_vm->conversationFeature().state().selectedThreadID.get(), thread->id);
    EXPECT_FALSE(m_vm->conversationFeature().state().isComposingNewThread.get());
    EXPECT_EQ(NotificationLines::lines().size(), 1) << NotificationLines::lines().join(u" | "_s).toStdString();

    // The thread's next message continues the same Codex thread; its answer comes without a phase,
    // and the turn's end makes it the answer.
    send(u"Reply with PONG once more"_s);
    ASSERT_TRUE(waitForRunsToEnd());
    const QList<AgentRunRecord> both = storedRuns(sessionID);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].status, AgentRunStatus::Completed);
    EXPECT_EQ(both[1].finalSummary, u"PONG again"_s);
    EXPECT_EQ(both[1].sessionID, sessionID);
    EXPECT_EQ(m_vm->conversationFeature().state().selectedThreadID.get(), thread->id);
    int codexThreads = 0;
    for (const ClaudeThreadFolder &folder : m_vm->threadsFeature().state().folders.get())
        codexThreads += std::count_if(folder.threads.cbegin(), folder.threads.cend(),
            [](const ClaudeThreadSummary &listed) { return listed.provider == AIProvider::Codex; });
    EXPECT_EQ(codexThreads, 1) << "both turns are one thread";
}

TEST_F(CodexSendLive, StopInterruptsTheTurnAndLeavesNoCodexProcess)
{
    const NotificationLines notifications;
    ASSERT_NO_FATAL_FAILURE(startWindow(
        { u"--scenario"_s, u"script"_s, u"--script"_s,
            codexAnswerScript({ { u"slowly"_s, u"A long answer that takes its time to arrive in full."_s } }),
            u"--chunk"_s, u"3"_s, u"--delay-ms"_s, u"700"_s },
        Credentials::Present, AgentCli::Codex));
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::FullAccess);
    const auto run = sendAndWaitMidAnswer(u"Tell me slowly"_s);
    ASSERT_TRUE(run);
    const QString sessionID = run->sessionID;
    const QList<pid_t> servers = children("codex");
    ASSERT_FALSE(servers.isEmpty()) << "the app server runs";

    m_vm->runs()->stopFromComposer();
    EXPECT_TRUE(m_vm->runsFeature().state().runs.isEmpty());
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Response stopped"_s);
    EXPECT_TRUE(waitUntil(
        [&] { return std::all_of(servers.cbegin(), servers.cend(), processGroupIsGone); }, std::chrono::seconds(30)))
        << "no process of the app server is left";
    ASSERT_TRUE(waitForRunsToEnd());

    const QList<AgentRunRecord> runs = storedRuns(sessionID);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].status, AgentRunStatus::Cancelled);
    EXPECT_TRUE(NotificationLines::lines().isEmpty());
}

namespace {

struct RouteFailureCase {
    const char *name;
    QByteArray appServer; // what the stand-in does when started as the app server
    std::optional<AgentCLIError> error; // none: no codex at all
    friend void PrintTo(const RouteFailureCase &test, std::ostream *out) { *out << test.name; }
};

class CodexRouteFailure : public testing::TestWithParam<RouteFailureCase>
{
};

} // namespace

// How the route concludes a run whose app server ends without a turn, with `codex` stand-ins.
TEST_P(CodexRouteFailure, EndsWithTheErrorTheUserIsShown)
{
    const RouteFailureCase &test = GetParam();
    const QString folder = TestEnvironment::scratchHome() + u"/bin"_s;
    QDir().mkpath(folder);
    if (!test.appServer.isEmpty()) {
        const QString path = TestEnvironment::writeFile(folder + u"/codex"_s,
            "#!/bin/sh\n[ \"$1\" = --version ] && { echo 'codex-cli 0.0.1'; exit 0; }\nread -r initialize\n"
                + test.appServer);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, folder);
    environment.insert(u"HOME"_s, TestEnvironment::scratchHome());
    CodexRunRoute route([&] {
        return CodexCLIService::LocationContext{ TestEnvironment::scratchHome(), environment };
    });
    RunTaskInputs inputs;
    inputs.provider = AIProvider::Codex;
    inputs.prompt = u"hello"_s;
    inputs.projectPath = TestEnvironment::scratchHome();
    inputs.runID = QUuid::createUuid();

    const RunOutcome outcome = route.run(inputs, StreamBridge(std::nullopt, nullptr));
    ASSERT_FALSE(outcome);
    const auto *error = std::get_if<AgentCLIError>(&outcome.error());
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, test.error.value_or(AgentCLIError::binaryNotFound(AgentCLI::Codex)));
}

INSTANTIATE_TEST_SUITE_P(CodexRunRoute, CodexRouteFailure,
    testing::Values(RouteFailureCase{ "NoCodex", {}, std::nullopt },
        RouteFailureCase{ "SilentExit", "exit 1\n",
            AgentCLIError::commandFailed(AgentCLI::Codex, u"Codex app server exited with status 1."_s) },
        RouteFailureCase{ "ErrorTail", "echo 'the config file is broken' >&2\nexit 2\n",
            AgentCLIError::commandFailed(AgentCLI::Codex, u"the config file is broken"_s) },
        RouteFailureCase{ "UnauthorizedInAnyCase", "echo 'Unauthorized: sign in again' >&2\nexit 1\n",
            AgentCLIError::notLoggedIn(AgentCLI::Codex, u"Unauthorized: sign in again"_s) }),
    [](const auto &info) { return std::string(info.param.name); });
