#include "runs/usage_limit_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct LimitTextCase {
    const char *name;
    const char *text;
    bool isLimit;
};

class UsageLimitMessage : public testing::TestWithParam<LimitTextCase>
{
};

TEST_P(UsageLimitMessage, RecognisesTheAgentsLimitPhrases)
{
    EXPECT_EQ(UsageLimitText::isUsageLimitMessage(QString::fromUtf8(GetParam().text)), GetParam().isLimit);
}

INSTANTIATE_TEST_SUITE_P(Runs, UsageLimitMessage,
    testing::Values(LimitTextCase{ "HitYourLimit", "You've hit your limit · resets 5pm", true },
        LimitTextCase{ "HitYourUsageLimitWithResetTime", "You've hit your usage limit. Try again at 3:05 PM.", true },
        LimitTextCase{
            "ReachedInsideJson", R"({"error":{"message":"Claude AI usage limit reached|1767225600"}})", true },
        LimitTextCase{ "ReachedBeforeASeparator", "usage limit reached|1767225600", true },
        LimitTextCase{ "ErrorCodeInCapitals", "stream error: USAGE_LIMIT_EXCEEDED", true },
        LimitTextCase{ "ErrorCodeReached", "{\"type\":\"usage_limit_reached\"}", true },
        LimitTextCase{ "FiveHour", "5-hour limit reached ∙ resets 2am", true },
        LimitTextCase{ "WeeklyMixedCase", "Weekly Limit Reached", true },
        LimitTextCase{ "Session", "Session limit reached", true },
        LimitTextCase{ "Opus", "Opus limit reached, now using Sonnet", true },
        LimitTextCase{ "RateLimit", "API Error: rate limit reached", false },
        LimitTextCase{ "AlmostReached", "You are close to your usage limit", false },
        LimitTextCase{ "LimitNotReached", "Approaching weekly limit", false }, LimitTextCase{ "Empty", "", false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
