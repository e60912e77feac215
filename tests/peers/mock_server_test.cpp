#include "agent_clis.h"
#include "json_literal.h"
#include "mock_server.h"
#include "test_environment.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Reply {
    int status = 0;
    QByteArray body;
};

Reply post(const QString &url, const QJsonObject &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{ QUrl(url) };
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("x-api-key", "sk-ant-do-not-log");
    request.setRawHeader("authorization", "Bearer sk-do-not-log");
    QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out{ reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
    reply->deleteLater();
    return out;
}

// A value inside JSON by a path of keys and array indices, "content/1/name".
QJsonValue at(QJsonValue value, const QString &path)
{
    for (const QString &step : path.split(u'/')) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value;
}

struct JsonReplyCase {
    const char *name;
    MockServer::Api api;
    const char *script;
    const char *path;
    const char *request;
    int status;
    QList<std::pair<const char *, const char *>> expected; // path in the reply, its string value
};

// The case name, also in the test list ctest shows.
void PrintTo(const JsonReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class MockJsonReplies : public testing::TestWithParam<JsonReplyCase>
{
};

} // namespace

// The CLIs stream; a plain JSON reply and scripted errors serve other clients and must have the
// API's shape too.
TEST_P(MockJsonReplies, ScriptedReplyWithoutStreaming)
{
    const JsonReplyCase &c = GetParam();
    auto mock = MockServer::start(c.api, TestEnvironment::scratchHome() + u"/mock"_s,
        { .scenario = u"script"_s, .script = jsonObject(c.script) });
    ASSERT_TRUE(mock) << mock.error().toStdString();
    const Reply reply
        = post(u"http://127.0.0.1:%1%2"_s.arg((*mock)->port()).arg(QLatin1StringView(c.path)), jsonObject(c.request));
    ASSERT_EQ(reply.status, c.status) << reply.body.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(reply.body).object();
    for (const auto &[path, value] : c.expected)
        EXPECT_EQ(at(json, QLatin1StringView(path)).toString(), QLatin1StringView(value)) << path;

    const QList<QJsonObject> requests = (*mock)->requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonArray names = requests.first().value("header_names"_L1).toArray();
    EXPECT_TRUE(names.contains(u"x-api-key"_s) && names.contains(u"authorization"_s));
    QFile log((*mock)->logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("do-not-log")) << "a credential reached the log";
}

INSTANTIATE_TEST_SUITE_P(Mocks, MockJsonReplies,
    testing::Values(JsonReplyCase{ "AnthropicThinkingAndToolUse", MockServer::Api::Anthropic,
                        R"({"replies": [{"content": [{"type": "thinking", "thinking": "hmm"},
                          {"type": "tool_use", "name": "Read", "input": {"file_path": "{cwd}/a.txt"}}]}]})",
                        "/v1/messages",
                        R"({"model": "claude-x", "stream": false, "tools": [{"name": "Read"}],
                          "system": "Primary working directory: /home/dev/app",
                          "messages": [{"role": "user", "content": "read a.txt"}]})",
                        200,
                        { { "type", "message" }, { "model", "claude-x" }, { "stop_reason", "tool_use" },
                            { "content/0/thinking", "hmm" }, { "content/1/name", "Read" },
                            { "content/1/input/file_path", "/home/dev/app/a.txt" } } },
        JsonReplyCase{ "AnthropicScriptedPromptAndStep", MockServer::Api::Anthropic,
            R"({"replies": [{"content": [{"type": "text", "text": "default"}]}],
                          "prompts": [{"contains": "helper", "replies": [
                              {"content": [{"type": "text", "text": "first"}]},
                              {"content": [{"type": "text", "text": "after one result"}]}]}]})",
            "/v1/messages",
            R"({"stream": false, "tools": [{"name": "Read"}], "messages": [
                          {"role": "user", "content": [{"type": "text", "text": "you are a helper"}]},
                          {"role": "assistant", "content": [{"type": "tool_use", "id": "t1", "name": "Read", "input": {}}]},
                          {"role": "user", "content": [{"type": "tool_result", "tool_use_id": "t1", "content": "x"}]}]})",
            200, { { "content/0/text", "after one result" }, { "stop_reason", "end_turn" } } },
        JsonReplyCase{ "AnthropicScriptedError", MockServer::Api::Anthropic,
            R"({"replies": [{"error": {"status": 429}}]})", "/v1/messages",
            R"({"tools": [{"name": "Read"}], "messages": [{"role": "user", "content": "hi"}]})", 429,
            { { "type", "error" }, { "error/type", "rate_limit_error" } } },
        JsonReplyCase{ "OpenAiFunctionAndCustomToolCalls", MockServer::Api::OpenAi,
            R"({"replies": [{"output": [
                          {"type": "function_call", "name": "exec_command", "arguments": "{\"cmd\": \"ls\"}"},
                          {"type": "custom_tool_call", "name": "apply_patch", "input": "*** Begin Patch"}]}]})",
            "/v1/responses",
            R"({"model": "gpt-x", "stream": false, "input": [
                          {"type": "message", "role": "user", "content": [{"type": "input_text", "text": "go"}]}]})",
            200,
            { { "object", "response" }, { "status", "completed" }, { "model", "gpt-x" },
                { "output/0/type", "function_call" }, { "output/0/arguments", "{\"cmd\": \"ls\"}" },
                { "output/1/type", "custom_tool_call" }, { "output/1/input", "*** Begin Patch" } } },
        JsonReplyCase{ "OpenAiScriptedError", MockServer::Api::OpenAi,
            R"({"replies": [{"error": {"status": 503, "message": "busy"}}]})", "/v1/responses", R"({"input": "go"})",
            503, { { "error/message", "busy" } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MockServer, RefusesToListenBeyondLoopback)
{
    auto mock = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s,
        { .arguments = { u"--host"_s, u"0.0.0.0"_s } });
    ASSERT_FALSE(mock);
    EXPECT_TRUE(mock.error().contains(u"loopback"_s)) << mock.error().toStdString();
}

TEST(MockServer, StopsByItselfWhenIdle)
{
    auto mock
        = MockServer::start(MockServer::Api::OpenAi, TestEnvironment::scratchHome() + u"/mock"_s, { .idleSeconds = 1 });
    ASSERT_TRUE(mock) << mock.error().toStdString();
    EXPECT_TRUE((*mock)->isRunning());
    EXPECT_TRUE((*mock)->waitForExit(15'000));
}

TEST(AgentClis, MissingCliNamesTheFolderAndTheInstallScript)
{
    const QString empty = TestEnvironment::scratchHome() + u"/no-clis"_s;
    qputenv("CORVANE_AGENT_CLIS_DIR", empty.toLocal8Bit());
    const auto claude = AgentClis::executable(AgentCli::Claude);
    qunsetenv("CORVANE_AGENT_CLIS_DIR");
    ASSERT_FALSE(claude);
    EXPECT_TRUE(claude.error().contains(empty));
    EXPECT_TRUE(claude.error().contains(u"install-agent-clis.sh"_s));
}
