#include "agents/claude/detail/permission_bridge_exchange.h"
#include "mcp_test_client.h"
#include "peers_test_support.h"
#include "wait_until.h"

#include <QFile>
#include <QJsonArray>
#include <QUuid>

#include <future>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct LiveRound {
    const char *name;
    NativePermissionBridgeDecisionBehavior behavior;
};

void PrintTo(const LiveRound &round, std::ostream *out)
{
    *out << round.name;
}

// The real `claude` in its default (ask) mode, its permission prompts routed through the built
// `corvane` executable in bridge mode; the test answers as the app would.
class PermissionBridgeLive : public AgentCliTest, public testing::WithParamInterface<LiveRound>
{
protected:
    PermissionBridgeLive()
        : AgentCliTest(AgentCli::Claude, MockServer::Api::Anthropic)
    { }

    // The per-run MCP configuration naming the bridge, as the runner writes it.
    QString writeMcpConfig(const QString &bridgeSessionID) const
    {
        const QJsonObject server{
            { u"type"_s, u"stdio"_s },
            { u"command"_s, McpTest::ProcessClient::executable() },
            { u"args"_s, QJsonArray{ u"--corvane-permission-bridge"_s } },
            { u"env"_s, QJsonObject{ { u"CORVANE_PERMISSION_BRIDGE_SESSION_ID"_s, bridgeSessionID } } },
        };
        const QJsonObject config{ { u"mcpServers"_s, QJsonObject{ { u"corvane_permissions"_s, server } } } };
        return TestEnvironment::writeFile(
            TestEnvironment::scratchHome() + u"/corvane-mcp-"_s + bridgeSessionID + u".json"_s,
            QJsonDocument(config).toJson());
    }
};

} // namespace

TEST_P(PermissionBridgeLive, WriteToolCallIsDecidedInCorvane)
{
    const bool allowed = GetParam().behavior == NativePermissionBridgeDecisionBehavior::allow;
    MockServer *mock = startMock({ .scenario = u"write"_s });
    ASSERT_TRUE(mock);
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString root = PermissionPromptBridge::permissionBridgeRootURL();
    QProcessEnvironment environment = CliEnvironment::claude(m_folders, *mock);
    // claude hands its environment on to the bridge, which must find the test's data folder.
    environment.insert(u"XDG_DATA_HOME"_s, qEnvironmentVariable("XDG_DATA_HOME"));
    const QStringList arguments{ u"-p"_s, u"write the file"_s, u"--output-format"_s, u"stream-json"_s, u"--verbose"_s,
        u"--permission-mode"_s, u"default"_s, u"--permission-prompt-tool"_s,
        u"mcp__corvane_permissions__approval_prompt"_s, u"--mcp-config"_s, writeMcpConfig(session) };

    std::future<CliRunResult> running = std::async(std::launch::async, [&] { return run(arguments, environment); });
    const QList<NativePermissionBridgeRequest> pending = McpTest::waitForPending(root, session, 1, 60s);
    if (pending.size() != 1) {
        const CliRunResult result = running.get();
        FAIL() << "no request file; claude: " << result.describe().toStdString();
    }
    const QString file = m_work + u"/hello.txt"_s;
    EXPECT_EQ(pending[0].requestedToolName, u"Write"_s);
    EXPECT_EQ(pending[0].command, u"Write "_s + file);
    EXPECT_FALSE(QFile::exists(file)) << "nothing is written before the decision";
    ASSERT_TRUE(
        PermissionPromptBridge::writePermissionBridgeResponse(pending[0].id, session, GetParam().behavior, root));

    const CliRunResult result = running.get();
    ASSERT_EQ(result.exitCode, 0) << result.describe().toStdString();
    EXPECT_EQ(QFile::exists(file), allowed);
    const auto final = firstOfType(result.jsonLines(), u"result"_s);
    ASSERT_TRUE(final);
    EXPECT_EQ(final->value("permission_denials"_L1).toArray().size(), allowed ? 0 : 1);
    const auto toolResult = firstOfType(result.jsonLines(), u"user"_s);
    ASSERT_TRUE(toolResult);
    const QJsonObject block = toolResult->value("message"_L1).toObject().value("content"_L1).toArray().at(0).toObject();
    EXPECT_EQ(block.value("is_error"_L1).toBool(), !allowed);
    if (!allowed) {
        EXPECT_EQ(block.value("content"_L1).toString(), u"Permission denied in Corvane."_s) << "the bridge's message";
    }
    EXPECT_TRUE(PermissionPromptBridge::loadPendingPermissionBridgeRequests(root).isEmpty());
    // claude ends its MCP servers with a signal as it exits; the bridge then clears its session.
    const QString sessionFolder = root + u"/requests/"_s + session;
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(sessionFolder); }, 20s));
}

INSTANTIATE_TEST_SUITE_P(Claude, PermissionBridgeLive,
    testing::Values(LiveRound{ "AllowedWriteIsWritten", NativePermissionBridgeDecisionBehavior::allow },
        LiveRound{ "DeniedWriteIsNotWritten", NativePermissionBridgeDecisionBehavior::deny }),
    [](const auto &info) { return std::string(info.param.name); });
