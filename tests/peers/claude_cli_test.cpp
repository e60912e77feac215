#include "peers_test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QStringList streamJson{ u"--output-format"_s, u"stream-json"_s, u"--verbose"_s };

class ClaudeCli : public AgentCliTest
{
protected:
    ClaudeCli()
        : AgentCliTest(AgentCli::Claude, MockServer::Api::Anthropic)
    { }

    CliRunResult prompt(const MockServer &mock, const QString &text, const QStringList &more = {})
    {
        return run(QStringList{ u"-p"_s, text } + streamJson + more, CliEnvironment::claude(m_folders, mock));
    }

    // Where claude keeps the transcript of a session started in the work folder: the folder's
    // path with every character but letters and digits turned into '-'.
    QString transcriptPath(const QString &sessionId) const
    {
        static const QRegularExpression notAlphanumeric(u"[^A-Za-z0-9]"_s);
        return m_folders.claudeConfig + u"/projects/"_s + QString(m_work).replace(notAlphanumeric, u"-"_s) + u'/'
            + sessionId + u".jsonl"_s;
    }
};

QStringList userPrompts(const QList<QJsonObject> &records)
{
    QStringList out;
    for (const QJsonObject &record : records) {
        const QJsonValue content = record.value("message"_L1).toObject().value("content"_L1);
        if (record.value("type"_L1).toString() == "user"_L1 && content.isString())
            out.append(content.toString());
    }
    return out;
}

} // namespace

TEST_F(ClaudeCli, TextReply_StreamsInitAndResultAndWritesTheTranscript)
{
    MockServer *mock = startMock({ .arguments = { u"--text"_s, u"hi from the mock"_s } });
    ASSERT_TRUE(mock);
    const CliRunResult result = prompt(*mock, u"say hi"_s);
    ASSERT_EQ(result.exitCode, 0) << result.describe().toStdString();

    const QList<QJsonObject> events = result.jsonLines();
    ASSERT_FALSE(events.isEmpty());
    const QJsonObject init = events.first();
    EXPECT_EQ(init.value("type"_L1).toString(), u"system"_s);
    EXPECT_EQ(init.value("subtype"_L1).toString(), u"init"_s);
    EXPECT_EQ(init.value("cwd"_L1).toString(), m_work);
    const QString sessionId = init.value("session_id"_L1).toString();
    ASSERT_FALSE(sessionId.isEmpty());

    const auto final = firstOfType(events, u"result"_s);
    ASSERT_TRUE(final);
    EXPECT_EQ(final->value("subtype"_L1).toString(), u"success"_s);
    EXPECT_FALSE(final->value("is_error"_L1).toBool());
    EXPECT_EQ(final->value("result"_L1).toString(), u"hi from the mock"_s);
    EXPECT_EQ(final->value("session_id"_L1).toString(), sessionId);

    ASSERT_EQ(result.transcripts, QStringList{ transcriptPath(sessionId) });
    const QList<QJsonObject> records = CliRunner::readJsonLines(result.transcripts.first());
    EXPECT_EQ(userPrompts(records), QStringList{ u"say hi"_s });
    const auto answer = firstOfType(records, u"assistant"_s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("sessionId"_L1).toString(), sessionId);
    EXPECT_EQ(answer->value("cwd"_L1).toString(), m_work);
    EXPECT_EQ(answer->value("message"_L1).toObject().value("content"_L1).toArray().at(0).toObject().value("text"_L1),
        u"hi from the mock"_s);

    // The traffic switches leave the model requests as the only traffic, and the key stays out
    // of the mock's log.
    expectOnlyModelRequests(u"/v1/messages"_s, u"x-api-key"_s, CliEnvironment::claudeApiKey());
}

struct ToolRound {
    const char *name;
    QStringList mockArguments;
    QStringList cliArguments;
    const char *file; // what the tool writes into the work folder
    const char *content; // its content when allowed; {work} is the work folder
    bool allowed;
};

// The case name, also in the test list ctest shows.
void PrintTo(const ToolRound &c, std::ostream *os)
{
    *os << c.name;
}

class ClaudeToolRounds : public ClaudeCli, public testing::WithParamInterface<ToolRound>
{
};

TEST_P(ClaudeToolRounds, ToolCallRoundTrip)
{
    const ToolRound &round = GetParam();
    MockServer *mock = startMock({ .scenario = round.mockArguments.first(), .arguments = round.mockArguments.mid(1) });
    ASSERT_TRUE(mock);
    const CliRunResult result = prompt(*mock, u"do it"_s, round.cliArguments);
    ASSERT_EQ(result.exitCode, 0) << result.describe().toStdString();

    const QList<QJsonObject> events = result.jsonLines();
    const auto toolResult = firstOfType(events, u"user"_s);
    ASSERT_TRUE(toolResult) << "no tool result among " << types(events).join(u' ').toStdString();
    const QJsonObject block = toolResult->value("message"_L1).toObject().value("content"_L1).toArray().at(0).toObject();
    EXPECT_EQ(block.value("type"_L1).toString(), u"tool_result"_s);
    EXPECT_EQ(block.value("is_error"_L1).toBool(), !round.allowed)
        << QJsonDocument(block).toJson(QJsonDocument::Compact).toStdString();

    const auto final = firstOfType(events, u"result"_s);
    ASSERT_TRUE(final);
    EXPECT_EQ(final->value("subtype"_L1).toString(), u"success"_s);
    EXPECT_EQ(final->value("permission_denials"_L1).toArray().size(), round.allowed ? 0 : 1);
    EXPECT_EQ(firstOfType(events, u"system"_s, u"permission_denied"_s).has_value(), !round.allowed);
    const QString file = m_work + u'/' + QLatin1StringView(round.file);
    EXPECT_EQ(QFile::exists(file), round.allowed);
    if (round.allowed) {
        EXPECT_EQ(readText(file), QString::fromUtf8(round.content).replace(u"{work}"_s, m_work));
    }
    EXPECT_EQ(mock->requests().size(), 2) << "one request for the call, one after its result";
}

INSTANTIATE_TEST_SUITE_P(Claude, ClaudeToolRounds,
    testing::Values(ToolRound{ "AcceptEditsWritesTheFile", { u"write"_s }, { u"--permission-mode"_s, u"acceptEdits"_s },
                        "hello.txt", "hello from the mock\n", true },
        ToolRound{ "DefaultModeDeniesTheWrite", { u"write"_s }, {}, "hello.txt", "", false },
        // As root this works only with IS_SANDBOX=1, which the environment sets.
        ToolRound{ "BypassPermissionsRunsBash", { u"bash"_s, u"--bash-command"_s, u"pwd > where.txt"_s },
            { u"--permission-mode"_s, u"bypassPermissions"_s }, "where.txt", "{work}\n", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ClaudeCli, OverloadedApi_ErrorResultAndExitCodeOne)
{
    MockServer *mock = startMock({ .scenario = u"error"_s, .arguments = { u"--error-status"_s, u"529"_s } });
    ASSERT_TRUE(mock);
    const CliRunResult result = prompt(*mock, u"say hi"_s);
    EXPECT_EQ(result.exitCode, 1) << result.describe().toStdString();
    const auto final = firstOfType(result.jsonLines(), u"result"_s);
    ASSERT_TRUE(final);
    EXPECT_TRUE(final->value("is_error"_L1).toBool());
    EXPECT_EQ(final->value("api_error_status"_L1).toInt(), 529);
    EXPECT_EQ(mock->requests().size(), 2) << "the environment allows one retry";
}

TEST_F(ClaudeCli, Resume_AppendsToTheSameTranscriptAndSendsTheEarlierTurn)
{
    MockServer *mock = startMock();
    ASSERT_TRUE(mock);
    const CliRunResult first = prompt(*mock, u"remember 42"_s);
    ASSERT_EQ(first.exitCode, 0) << first.describe().toStdString();
    const QString sessionId = first.jsonLines().first().value("session_id"_L1).toString();

    const CliRunResult second = prompt(*mock, u"what was it?"_s, { u"--resume"_s, sessionId });
    ASSERT_EQ(second.exitCode, 0) << second.describe().toStdString();
    EXPECT_EQ(second.jsonLines().first().value("session_id"_L1).toString(), sessionId);
    ASSERT_EQ(second.transcripts, first.transcripts);
    EXPECT_EQ(userPrompts(CliRunner::readJsonLines(second.transcripts.first())),
        (QStringList{ u"remember 42"_s, u"what was it?"_s }));

    const QJsonObject lastRequest = mock->requests().last().value("body"_L1).toObject();
    EXPECT_TRUE(lastRequest.value("roles"_L1).toArray().contains(u"assistant"_s));
}

TEST_F(ClaudeCli, StreamJsonInput_AnswersEveryQueuedTurnBeforeExiting)
{
    MockServer *mock = startMock();
    ASSERT_TRUE(mock);
    const QByteArray turns = R"({"type":"user","message":{"role":"user","content":"first"}}
{"type":"user","message":{"role":"user","content":"second"}}
)";
    const CliRunResult result = run(QStringList{ u"-p"_s, u"--input-format"_s, u"stream-json"_s } + streamJson,
        CliEnvironment::claude(m_folders, *mock), turns);
    ASSERT_EQ(result.exitCode, 0) << result.describe().toStdString();
    EXPECT_EQ(types(result.jsonLines()).count(u"result"_s), 2);
    ASSERT_EQ(result.transcripts.size(), 1);
    EXPECT_EQ(
        userPrompts(CliRunner::readJsonLines(result.transcripts.first())), (QStringList{ u"first"_s, u"second"_s }));
}
