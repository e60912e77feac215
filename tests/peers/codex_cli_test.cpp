#include "peers_test_support.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

class CodexCli : public AgentCliTest
{
protected:
    CodexCli()
        : AgentCliTest(AgentCli::Codex, MockServer::Api::OpenAi)
    { }

    CliRunResult exec(const MockServer &mock, const QString &prompt)
    {
        return run(
            { u"exec"_s, u"--json"_s, u"--skip-git-repo-check"_s, prompt }, CliEnvironment::codex(m_folders, mock));
    }
};

// The "item" of every item.completed event whose item has `type`.
QList<QJsonObject> completedItems(const QList<QJsonObject> &events, const QString &type)
{
    QList<QJsonObject> out;
    for (const QJsonObject &event : events) {
        const QJsonObject item = event.value("item"_L1).toObject();
        if (event.value("type"_L1).toString() == "item.completed"_L1 && item.value("type"_L1).toString() == type)
            out.append(item);
    }
    return out;
}

} // namespace

TEST_F(CodexCli, ExecText_PrintsTheTurnAndWritesADatedRollout)
{
    MockServer *mock = startMock({ .arguments = { u"--text"_s, u"hi from the mock"_s } });
    ASSERT_TRUE(mock);
    const CliRunResult result = exec(*mock, u"say hi"_s);
    ASSERT_EQ(result.exitCode, 0) << result.describe().toStdString();

    const QList<QJsonObject> events = result.jsonLines();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(types(events).first(), u"thread.started"_s);
    EXPECT_EQ(types(events).last(), u"turn.completed"_s);
    const QString threadId = events.first().value("thread_id"_L1).toString();
    ASSERT_FALSE(threadId.isEmpty());
    const QList<QJsonObject> messages = completedItems(events, u"agent_message"_s);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().value("text"_L1).toString(), u"hi from the mock"_s);
    EXPECT_GT(events.last().value("usage"_L1).toObject().value("input_tokens"_L1).toInt(), 0);

    // sessions/YYYY/MM/DD/rollout-YYYY-MM-DDTHH-MM-SS-<thread id>.jsonl
    ASSERT_EQ(result.transcripts.size(), 1);
    static const QRegularExpression rolloutPath(
        uR"(/sessions/(\d{4})/(\d\d)/(\d\d)/rollout-\1-\2-\3T\d\d-\d\d-\d\d-([0-9a-f-]+)\.jsonl$)"_s);
    const QString rollout = result.transcripts.first();
    EXPECT_TRUE(rollout.startsWith(m_folders.codexHome + u"/sessions/"_s)) << rollout.toStdString();
    const auto match = rolloutPath.match(rollout);
    ASSERT_TRUE(match.hasMatch()) << rollout.toStdString();
    EXPECT_EQ(match.captured(4), threadId);

    const QList<QJsonObject> records = CliRunner::readJsonLines(rollout);
    ASSERT_FALSE(records.isEmpty());
    const auto meta = firstOfType(records, u"session_meta"_s);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->value("payload"_L1).toObject().value("id"_L1).toString(), threadId);
    EXPECT_EQ(meta->value("payload"_L1).toObject().value("cwd"_L1).toString(), m_work);

    expectOnlyModelRequests(u"/v1/responses"_s, u"authorization"_s, CliEnvironment::codexApiKey());
}

struct ExecTool {
    const char *name;
    const char *scenario;
    const char *itemType; // the item.completed the tool call shows as
    const char *file; // what the call writes into the work folder
    const char *content;
};

// The case name, also in the test list ctest shows.
void PrintTo(const ExecTool &c, std::ostream *os)
{
    *os << c.name;
}

class CodexExecTools : public CodexCli, public testing::WithParamInterface<ExecTool>
{
};

TEST_P(CodexExecTools, ToolCallRunsAndIsReported)
{
    const ExecTool &tool = GetParam();
    MockServer *mock = startMock({ .scenario = QString::fromUtf8(tool.scenario) });
    ASSERT_TRUE(mock);
    const CliRunResult result = exec(*mock, u"do it"_s);
    ASSERT_EQ(result.exitCode, 0) << result.describe().toStdString();

    const QList<QJsonObject> items = completedItems(result.jsonLines(), QString::fromUtf8(tool.itemType));
    ASSERT_EQ(items.size(), 1) << types(result.jsonLines()).join(u' ').toStdString();
    EXPECT_EQ(items.first().value("status"_L1).toString(), u"completed"_s);
    EXPECT_EQ(readText(m_work + u'/' + QLatin1StringView(tool.file)), QString::fromUtf8(tool.content));
    EXPECT_EQ(completedItems(result.jsonLines(), u"agent_message"_s).size(), 1);
    EXPECT_EQ(mock->requests().size(), 2) << "one request for the call, one after its output";
}

INSTANTIATE_TEST_SUITE_P(Codex, CodexExecTools,
    testing::Values(ExecTool{ "ShellCommand", "shell", "command_execution", "shell.txt", "mock-shell\n" },
        ExecTool{ "ApplyPatch", "patch", "file_change", "hello.txt", "hello from the mock\n" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CodexCli, ServerError_TurnFailedAndExitCodeOne)
{
    MockServer *mock = startMock({ .scenario = u"error"_s, .arguments = { u"--error-status"_s, u"500"_s } });
    ASSERT_TRUE(mock);
    const CliRunResult result = exec(*mock, u"say hi"_s);
    EXPECT_EQ(result.exitCode, 1) << result.describe().toStdString();
    const auto failed = firstOfType(result.jsonLines(), u"turn.failed"_s);
    ASSERT_TRUE(failed) << types(result.jsonLines()).join(u' ').toStdString();
    EXPECT_FALSE(failed->value("error"_L1).toObject().value("message"_L1).toString().isEmpty());
    EXPECT_EQ(mock->requests().size(), 1) << "the config turns retries off";
}
