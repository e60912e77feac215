#include "agents/claude/claude_model_probe.h"
#include "agents/claude/claude_one_shot.h"
#include "cli_environment.h"
#include "mock_server.h"
#include "one_shot_test_support.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

const ClaudeModelOption &catalogOption(QStringView id)
{
    for (const ClaudeModelOption &option : claudeModelCatalog()) {
        if (option.id == id)
            return option;
    }
    ADD_FAILURE() << "no catalogue entry " << id.toString().toStdString();
    return claudeModelCatalog().first();
}

QString initLine(const QString &model)
{
    return uR"({"type":"system","subtype":"init","model":"%1","session_id":"s"})"_s.arg(model);
}

struct JudgeCase {
    const char *name;
    QString output;
    // "supported:<model id or empty>", "auth", "unsupported" or "unreachable".
    QString expected;
    friend void PrintTo(const JudgeCase &test, std::ostream *out) { *out << test.name; }
};

QString describe(const ModelProbeResult &result)
{
    if (const auto *supported = std::get_if<ModelProbeSupported>(&result))
        return u"supported:"_s + supported->option.resolvedModelID.value_or(QString());
    if (std::holds_alternative<ModelProbeAuthFailure>(result))
        return u"auth"_s;
    if (std::holds_alternative<ModelProbeUnreachable>(result))
        return u"unreachable"_s;
    return u"unsupported"_s;
}

class ProbeJudgement : public testing::TestWithParam<JudgeCase>
{
};

} // namespace

TEST_P(ProbeJudgement, ReadsTheOutcomeFromTheOutput)
{
    EXPECT_EQ(describe(judgeProbeOutput(catalogOption(u"claude-sonnet-5-5"), GetParam().output)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ProbeJudgement,
    testing::Values(
        JudgeCase{ "SelectedModelIssueInAnyCase",
            initLine(u"claude-x"_s) + u"\nThere's an ISSUE WITH THE SELECTED MODEL (claude-x)."_s, u"unsupported"_s },
        JudgeCase{ "MayNotExist", u"The model may not exist"_s, u"unsupported"_s },
        JudgeCase{ "MayNotHaveAccess", u"you may not have access to it"_s, u"unsupported"_s },
        JudgeCase{ "UnknownModel", u"Unknown model: claude-x"_s, u"unsupported"_s },
        JudgeCase{ "InvalidModel", u"error: Invalid model name"_s, u"unsupported"_s },
        JudgeCase{ "ConnectionRefusedWithoutInit", u"Error: connection refused"_s, u"unreachable"_s },
        JudgeCase{ "ConnectionRefusedAfterInit", initLine(u"claude-sonnet-5-5"_s) + uR"(
{"type":"result","subtype":"success","is_error":true,"result":"API Error: Connection refused. Retried 10 times."})"_s,
            u"unreachable"_s },
        JudgeCase{ "ServerErrorAfterInit", initLine(u"claude-sonnet-5-5"_s) + uR"(
{"type":"result","subtype":"success","is_error":true,"result":"API Error: 529 {\"type\":\"overloaded_error\"}"})"_s,
            u"unreachable"_s },
        JudgeCase{ "AnErrorThatSaysNothingOfTheModel", u"Error: something went wrong"_s, u"unreachable"_s },
        JudgeCase{ "ErrorAfterInitStillNamesTheModel",
            initLine(u"claude-sonnet-5-5"_s) + u"\n{\"type\":\"result\",\"subtype\":\"error_max_budget_usd\"}"_s,
            u"supported:claude-sonnet-5-5"_s },
        JudgeCase{ "NeitherInitNorError", u"OK"_s, u"supported:"_s },
        JudgeCase{ "SignInFailureComesFirst",
            initLine(u"claude-x"_s) + u"\nFailed to authenticate. API Error: 401 unknown model"_s, u"auth"_s },
        JudgeCase{ "SignInFailureInAnErrorResult", initLine(u"claude-x"_s) + uR"(
{"type":"result","subtype":"success","is_error":true,"result":"Not logged in · Please run /login"})"_s,
            u"auth"_s },
        JudgeCase{ "AnswerAboutSignInOrModelsIsAnAnswer", initLine(u"claude-x"_s) + uR"(
{"type":"assistant","message":{"content":[{"type":"text","text":"401 Unauthorized: the model may not exist"}]}}
{"type":"result","subtype":"success","is_error":false,"result":"401 Unauthorized: the model may not exist"})"_s,
            u"supported:claude-x"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProbeOutput, TakesTheLastModelAndTheContextWindowOfThatModel)
{
    const QString output = u"not json\n"_s + initLine(u"claude-first"_s) + u"\r\n  \n"_s + initLine(u"  claude-b  "_s)
        + u"\n[1,2]\n{\"subtype\":\"init\",\"model\":\"no-type\"}\n"_s
        + uR"({"type":"result","modelUsage":{"claude-a":{"contextWindow":200000},"claude-b":{"contextWindow":1000000.0}}})"_s
        + u"\n"_s + uR"({"type":"result","modelUsage":{"claude-b":{"contextWindow":"big"}}})"_s;
    EXPECT_EQ(parseProbeOutput(output), (ProbeOutput{ u"claude-b"_s, 1000000 }));
    EXPECT_EQ(parseProbeOutput(uR"({"type":"result","modelUsage":{"claude-a":{"contextWindow":200000}}})"_s),
        (ProbeOutput{ std::nullopt, 200000 }));
    EXPECT_EQ(parseProbeOutput(QString()), ProbeOutput{});
}

namespace {

struct LiveProbeCase {
    const char *name;
    MockServer::Options mock;
    QString expected;
    friend void PrintTo(const LiveProbeCase &test, std::ostream *out) { *out << test.name; }
};

class LiveProbe : public testing::TestWithParam<LiveProbeCase>
{
};

} // namespace

// The real `claude` probing a catalogue model against the loopback mock. The probe passes no
// environment of its own, so the mock's variables go into this process's environment.
TEST_P(LiveProbe, JudgesTheRealOutput)
{
    const auto claude = AgentClis::executable(AgentCli::Claude);
    ASSERT_TRUE(claude) << claude.error().toStdString();
    auto mock
        = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s, GetParam().mock);
    ASSERT_TRUE(mock) << mock.error().toStdString();
    ScopedEnvironment environment;
    environment.apply(CliEnvironment::claude(CliFolders::ofRunningTest(), **mock));

    // Opus 4.7 is 200000 tokens in the catalogue; the CLI reports its own window.
    const ClaudeModelOption &option = catalogOption(u"claude-opus-4-7");
    const ModelProbeResult result = probeModel(option, *claude);
    EXPECT_EQ(describe(result), GetParam().expected);
    if (const auto *supported = std::get_if<ModelProbeSupported>(&result)) {
        EXPECT_EQ(supported->option, option.resolved(u"claude-opus-4-7"_s, 1000000));
    }
    if (const auto *failure = std::get_if<ModelProbeAuthFailure>(&result)) {
        EXPECT_TRUE(failure->output.contains(u"Failed to authenticate"_s)) << failure->output.toStdString();
    }
    EXPECT_FALSE((*mock)->requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Mock, LiveProbe,
    testing::Values(LiveProbeCase{ "Answers", {}, u"supported:claude-opus-4-7"_s },
        LiveProbeCase{ "ModelNotFound", { .scenario = u"error"_s, .arguments = { u"--error-status"_s, u"404"_s } },
            u"unsupported"_s },
        LiveProbeCase{
            "KeyRejected", { .scenario = u"error"_s, .arguments = { u"--error-status"_s, u"401"_s } }, u"auth"_s },
        LiveProbeCase{ "AnswerThatTalksAboutAuth",
            { .arguments
                = { u"--side-text"_s, u"The endpoint returns 401 Unauthorized when the token is missing."_s } },
            u"supported:claude-opus-4-7"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModelDiscovery, KeepsTheModelsThatAnswerInCatalogueOrder)
{
    // Answers for the Sonnet and Haiku 5.5 entries, reports the others as unknown to the account.
    writeFakeClaude(R"(for last; do :; done
case "$last" in
claude-sonnet-5-5|claude-haiku-5-5)
    printf '{"type":"system","subtype":"init","model":"%s"}\n' "$last"
    printf '{"type":"result","modelUsage":{"%s":{"contextWindow":64000}}}\n' "$last"
    exit 1 ;;
*)
    echo "There's an issue with the selected model ($last). It may not exist or you may not have access to it."
    exit 1 ;;
esac
)");
    const ModelDiscoveryResult result = discoverModels(scratchLocation());
    EXPECT_EQ(result.models,
        (QList<ClaudeModelOption>{ catalogOption(u"claude-sonnet-5-5").resolved(u"claude-sonnet-5-5"_s, 64000),
            catalogOption(u"claude-haiku-5-5").resolved(u"claude-haiku-5-5"_s, 64000) }));
    EXPECT_FALSE(result.authFailureMessage);

    writeFakeClaude("echo 'There is an issue with the selected model.'\n");
    EXPECT_EQ(discoverModels(scratchLocation()), (ModelDiscoveryResult{ claudeModelCatalog(), std::nullopt }))
        << "no model confirmed: the whole catalogue";
}

// Nothing listening where the API should be: the real claude's probe says it could not connect,
// which is no answer about the model. Discovery stops at that first probe and says so.
TEST(ModelDiscovery, AnApiThatCannotBeReachedStopsDiscoveryWithoutAVerdict)
{
    const auto location = realClaudeLocation();
    ASSERT_TRUE(location);
    auto mock = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s);
    ASSERT_TRUE(mock) << mock.error().toStdString();
    QProcessEnvironment environment = CliEnvironment::claude(CliFolders::ofRunningTest(), **mock);
    (*mock)->stop();
    environment.insert(u"CLAUDE_CODE_MAX_RETRIES"_s, u"1"_s);
    ScopedEnvironment scoped;
    scoped.apply(environment);

    const ModelDiscoveryResult result = discoverModels(*location);
    EXPECT_EQ(result.models, claudeModelCatalog());
    EXPECT_FALSE(result.authFailureMessage);
    ASSERT_TRUE(result.unreachableMessage) << "no verdict on any model";
    EXPECT_TRUE(result.unreachableMessage->contains(u"onnect"_s)) << result.unreachableMessage->toStdString();
}

TEST(ModelDiscovery, ASignInFailureStopsAtTheFirstProbe)
{
    const auto location = realClaudeLocation();
    ASSERT_TRUE(location);
    auto mock = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s,
        { .scenario = u"error"_s, .arguments = { u"--error-status"_s, u"401"_s } });
    ASSERT_TRUE(mock) << mock.error().toStdString();
    ScopedEnvironment environment;
    environment.apply(CliEnvironment::claude(CliFolders::ofRunningTest(), **mock));

    const ModelDiscoveryResult result = discoverModels(*location);
    EXPECT_EQ(result.models, claudeModelCatalog());
    ASSERT_TRUE(result.authFailureMessage);
    EXPECT_TRUE(result.authFailureMessage->startsWith(loginRequiredSentence() + u"\n\n"_s));
    EXPECT_TRUE(result.authFailureMessage->contains(u"Failed to authenticate"_s));
    // The CLI retries once; more requests than that mean a second model was probed.
    EXPECT_LE((*mock)->requests().size(), 2);
}

TEST(ModelDiscovery, WithoutClaudeTheWholeCatalogue)
{
    const QString emptyFolder = TestEnvironment::scratchHome() + u"/empty"_s;
    QDir().mkpath(emptyFolder);
    if (locateClaudeExecutable(scratchLocation(emptyFolder)))
        GTEST_SKIP() << "a claude is installed in a system folder of this machine";
    EXPECT_EQ(
        discoverModels(scratchLocation(emptyFolder)), (ModelDiscoveryResult{ claudeModelCatalog(), std::nullopt }));
}
