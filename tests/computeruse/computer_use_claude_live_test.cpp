// Computer use end to end: the real, pinned `claude` against the loopback model mock, with the MCP
// configuration that a run gets from the application's option builder. With computer use turned on
// the model's tool calls reach the fixture application on the test's desktop through the server
// script and the helper; turned off, the run has no computer-use server at all.

#include "agents/claude/claude_run_options.h"
#include "agents/claude/detail/stream_json_parser.h"
#include "agents/computeruse/computer_use_bridge.h"
#include "desktop_session.h"
#include "peers_test_support.h"
#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

const QString fixtureApp = u"computer_use_fixture"_s;
const QString toolPrefix = u"mcp__corvane_computer_use_local__"_s;

QJsonObject toolCall(const QString &tool, const QJsonObject &input)
{
    return { { u"content"_s,
        QJsonArray{
            QJsonObject{ { u"type"_s, u"tool_use"_s }, { u"name"_s, toolPrefix + tool }, { u"input"_s, input } } } } };
}

QJsonObject textReply(const QString &text)
{
    return { { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, text } } } } };
}

// The tool_result blocks of every message of a request body, in order.
QList<QJsonObject> toolResults(const QJsonObject &body)
{
    QList<QJsonObject> results;
    for (const QJsonValue &message : body.value(u"messages"_s).toArray()) {
        for (const QJsonValue &block : message.toObject().value(u"content"_s).toArray()) {
            if (block.toObject().value(u"type"_s) == u"tool_result"_s)
                results.append(block.toObject());
        }
    }
    return results;
}

class ComputerUseClaudeLive : public AgentCliTest
{
protected:
    ComputerUseClaudeLive()
        : AgentCliTest(AgentCli::Claude, MockServer::Api::Anthropic)
    { }

    // The arguments of a full-access run that asks for computer use, as the runner builds them.
    QStringList runArguments(BuiltOptions &built)
    {
        RunOptionInputs inputs;
        inputs.permissionMode = ToolPermissionMode::FullAccess;
        inputs.enableComputerUseMCP = true;
        auto options = buildRunOptionArguments(
            m_program, inputs, { u"-p"_s, u"--output-format"_s, u"stream-json"_s, u"--verbose"_s });
        EXPECT_TRUE(options);
        if (!options)
            return {};
        built = std::move(*options);
        return built.arguments;
    }

    // The run's environment: the CLI's own, plus the test desktop's display and buses, which the
    // server script and the helper it starts inherit from the CLI.
    QProcessEnvironment environment(const DesktopSession &session) const
    {
        QProcessEnvironment environment = CliEnvironment::claude(m_folders, *m_mock);
        const QProcessEnvironment desktop = session.environment();
        for (const QString &key : { u"DISPLAY"_s, u"DBUS_SESSION_BUS_ADDRESS"_s, u"XDG_RUNTIME_DIR"_s,
                 u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s })
            environment.insert(key, desktop.value(key));
        return environment;
    }
};

} // namespace

TEST_F(ComputerUseClaudeLive, TheModelObservesAndClicksTheFixtureThroughTheServer)
{
    DesktopSession session;
    ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
    DesktopSession::Fixture *fixture = session.startFixture();
    ASSERT_TRUE(fixture) << "the fixture did not come up on the accessibility bus";
    const DesktopSession::Answer state = session.helper({ u"get-app-state"_s, u"--app"_s, fixtureApp });
    const QRegularExpressionMatch button
        = QRegularExpression(u"^\\t*(\\d+) push button Count(,|$)"_s, QRegularExpression::MultilineOption)
              .match(state.json.value(u"tree_text"_s).toString());
    ASSERT_TRUE(button.hasMatch()) << state.output.toStdString();

    const QJsonArray replies{
        toolCall(u"get_app_state"_s, { { u"app"_s, fixtureApp } }),
        toolCall(u"click"_s, { { u"app"_s, fixtureApp }, { u"element_index"_s, button.captured(1) } }),
        textReply(u"Clicked Count."_s),
    };
    ASSERT_TRUE(
        startMock({ .scenario = u"script"_s, .script = { { u"replies"_s, replies } }, .keepRequestBodies = true }));

    UserDefaults::setValue(Preferences::computerUseEnabled.key, true);
    BuiltOptions built;
    const QStringList arguments = runArguments(built);
    const qsizetype flag = arguments.indexOf(u"--mcp-config"_s);
    ASSERT_GE(flag, 0) << arguments.join(u' ').toStdString();
    const QString configPath = arguments.at(flag + 1);
    QFile configFile(configPath);
    ASSERT_TRUE(configFile.open(QIODevice::ReadOnly));
    QJsonObject config = QJsonDocument::fromJson(configFile.readAll()).object();
    configFile.close();
    QJsonObject servers = config.value(u"mcpServers"_s).toObject();
    QJsonObject entry = servers.value(computerUseServerName).toObject();
    ASSERT_EQ(entry.value(u"args"_s).toArray().first().toString(),
        ComputerUseBridge::runtimeDirectory() + u"/corvane_computer_use_mcp.py"_s);
    // The entry names our own executable as the helper; in this test that is the test binary, so the
    // launcher that hands over to the helper exactly as the application's entry does stands in.
    QJsonObject env = entry.value(u"env"_s).toObject();
    ASSERT_EQ(env.value(u"CORVANE_COMPUTER_USE_HELPER_EXE"_s).toString(), AppPaths::ownExecutable().value_or(u""_s));
    env.insert(u"CORVANE_COMPUTER_USE_HELPER_EXE"_s, QStringLiteral(CORVANE_ENTRY_PROBE));
    entry.insert(u"env"_s, env);
    servers.insert(computerUseServerName, entry);
    config.insert(u"mcpServers"_s, servers);
    TestEnvironment::writeFile(configPath, QJsonDocument(config).toJson());

    const CliRunResult result = run(arguments, environment(session), "press the Count button of the fixture");
    ASSERT_EQ(result.exitCode, 0) << result.describe().toStdString();

    // The click reached the application.
    ASSERT_TRUE(fixture->waitForEvent([](const QJsonObject &event) { return event.value(u"event"_s) == u"click"_s; }));

    // The run's steps show both calls, as the stream parser makes them of the CLI's output.
    QStringList steps;
    AttemptCapture capture;
    for (const QByteArray &line : result.stdoutLines)
        parseStreamLine(
            line, StreamOutputMode::StreamJson,
            [&](const StreamingEvent &event) {
                if (const auto *milestone = event.as<StreamingEvent::JsonEvent>();
                    milestone && milestone->kind == MilestoneKind::Tool)
                    steps.append(milestone->summary);
            },
            capture, QUuid::createUuid());
    EXPECT_EQ(steps, (QStringList{ u"Looked at "_s + fixtureApp, u"Clicked in "_s + fixtureApp }));

    // The model was offered the server's tools and got the window's picture back from get_app_state.
    const QList<QJsonObject> bodies = m_mock->requestBodies();
    ASSERT_FALSE(bodies.isEmpty());
    // This CLI defers MCP tools behind its tool search: their names reach the model as a list.
    EXPECT_TRUE(QJsonDocument(bodies.first()).toJson().contains((toolPrefix + u"click"_s).toUtf8()));
    std::optional<QImage> picture;
    QStringList seen;
    for (const QJsonObject &body : bodies) {
        for (const QJsonObject &toolResult : toolResults(body)) {
            for (const QJsonValue &item : toolResult.value(u"content"_s).toArray()) {
                const QJsonObject block = item.toObject();
                seen.append(block.value(u"type"_s).toString());
                const QJsonObject source = block.value(u"source"_s).toObject();
                if (block.value(u"type"_s) == u"image"_s && source.value(u"media_type"_s) == u"image/jpeg"_s) {
                    picture = QImage::fromData(
                        QByteArray::fromBase64(source.value(u"data"_s).toString().toLatin1()), "JPEG");
                }
            }
        }
    }
    ASSERT_TRUE(picture) << "no JPEG image among the tool results: " << seen.join(u' ').toStdString();
    EXPECT_EQ(picture->size(), QSize(640, 480));
    const QJsonObject last = bodies.last();
    const QList<QJsonObject> results = toolResults(last);
    ASSERT_EQ(results.size(), 2);
    EXPECT_FALSE(results.at(1).value(u"is_error"_s).toBool());
    EXPECT_TRUE(QJsonDocument(results.at(1)).toJson().contains("Clicked left using ax-index x1"))
        << QJsonDocument(results.at(1)).toJson().toStdString();
}

TEST_F(ComputerUseClaudeLive, WithoutTheUsersConsentTheRunHasNoComputerUseServer)
{
    ASSERT_TRUE(startMock({ .scenario = u"text"_s, .keepRequestBodies = true }));
    UserDefaults::setValue(Preferences::computerUseEnabled.key, false);
    BuiltOptions built;
    const QStringList arguments = runArguments(built);
    EXPECT_FALSE(arguments.contains(u"--mcp-config"_s)) << arguments.join(u' ').toStdString();

    const CliRunResult result = run(arguments, CliEnvironment::claude(m_folders, *m_mock), "hello");
    ASSERT_EQ(result.exitCode, 0) << result.describe().toStdString();
    const auto init = firstOfType(result.jsonLines(), u"system"_s, u"init"_s);
    ASSERT_TRUE(init);
    EXPECT_TRUE(init->value(u"mcp_servers"_s).toArray().isEmpty()) << QJsonDocument(*init).toJson().toStdString();
    for (const QJsonObject &body : m_mock->requestBodies())
        EXPECT_FALSE(QJsonDocument(body).toJson().contains(toolPrefix.toUtf8()));
}
