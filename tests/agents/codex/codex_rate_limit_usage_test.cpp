#include "agents/codex/codex_rate_limit_usage.h"
#include "json_literal.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

namespace {

QDateTime utc(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

} // namespace

TEST(CodexRateLimits, ParsesTheAnswerOfTheRateLimitRequest)
{
    struct Case {
        const char *name;
        const char *result;
        std::optional<CodexRateLimitUsage> expected;
    };
    const CodexRateLimitWindow fiveHours{ 42, 300, utc(1767225600000) };
    const QList<Case> cases{
        { "TheCodexLimitWins",
            R"({"rateLimits":{"primary":{"usedPercent":99},"planType":"plus"},
                "rateLimitsByLimitId":{"codex":{"primary":{"usedPercent":42,"windowDurationMins":300,
                "resetsAt":1767225600},"planType":"free_workspace","limitName":"Codex"}}})",
            CodexRateLimitUsage{ fiveHours, std::nullopt, u"Free Workspace"_s, u"Codex"_s } },
        { "WithoutACodexEntryTheGeneralLimits",
            R"({"rateLimits":{"secondary":{"usedPercent":7.9,"windowDurationMins":10080},"planType":"pro"},
                "rateLimitsByLimitId":{"other":{"primary":{"usedPercent":1}}}})",
            CodexRateLimitUsage{ std::nullopt, CodexRateLimitWindow{ 7, 10080, std::nullopt }, u"Pro"_s, {} } },
        { "NoPlanTypeIsChatGPT", R"({"rateLimits":{"planType":4,"limitName":null}})",
            CodexRateLimitUsage{ {}, {}, u"ChatGPT"_s, {} } },
        { "ByLimitIdAloneIsEnough", R"({"rateLimitsByLimitId":{"codex":{"planType":"TEAM"}}})",
            CodexRateLimitUsage{ {}, {}, u"Team"_s, {} } },
        { "NoLimitsAtAll", R"({"rateLimits":null,"rateLimitsByLimitId":{"codex":[]}})", std::nullopt },
    };
    for (const Case &test : cases)
        EXPECT_EQ(parseRateLimits(jsonObject(test.result)), test.expected) << test.name;
}

TEST(CodexRateLimits, ParsesOneWindow)
{
    struct Case {
        const char *json;
        std::optional<CodexRateLimitWindow> expected;
    };
    const QList<Case> cases{
        { R"({"usedPercent":42.9})", CodexRateLimitWindow{ 42, {}, {} } },
        { R"({"usedPercent":130,"windowDurationMins":"300","resetsAt":0})", CodexRateLimitWindow{ 130, {}, utc(0) } },
        { R"({"usedPercent":-2,"windowDurationMins":45.5,"resetsAt":1767225600.25})",
            CodexRateLimitWindow{ -2, 45, utc(1767225600250) } },
        { R"({"usedPercent":5,"resetsAt":1e300})", CodexRateLimitWindow{ 5, {}, {} } },
        { R"({"usedPercent":"42","windowDurationMins":300,"resetsAt":0})", std::nullopt },
        { R"({"windowDurationMins":300})", std::nullopt },
        { "42", std::nullopt },
        { "null", std::nullopt },
    };
    for (const Case &test : cases)
        EXPECT_EQ(parseRateLimitWindow(jsonValue(test.json)), test.expected) << test.json;
}

TEST(CodexRateLimits, WindowsListsThosePresentPrimaryFirst)
{
    const CodexRateLimitWindow first{ 1, 300, {} };
    const CodexRateLimitWindow second{ 2, 10080, {} };
    EXPECT_EQ((CodexRateLimitUsage{ first, second, u"Plus"_s, {} }.windows()),
        (QList<CodexRateLimitWindow>{ first, second }));
    EXPECT_EQ((CodexRateLimitUsage{ {}, second, u"Plus"_s, {} }.windows()), QList<CodexRateLimitWindow>{ second });
    EXPECT_TRUE(CodexRateLimitUsage{}.windows().isEmpty());
}
