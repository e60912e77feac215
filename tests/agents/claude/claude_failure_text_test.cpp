#include "agents/claude/detail/claude_failure_text.h"

#include <QList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct AuthCase {
    const char *name;
    QString text;
    std::optional<QString> expected;
    friend void PrintTo(const AuthCase &test, std::ostream *out) { *out << test.name; }
};

class AuthenticationFailure : public testing::TestWithParam<AuthCase>
{
};

} // namespace

TEST_P(AuthenticationFailure, RecognisesSignInFailures)
{
    EXPECT_EQ(ClaudeCLIService::isAuthenticationFailureText(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, AuthenticationFailure,
    testing::Values(
        AuthCase{ "PhraseInAnyCaseKeepsTheTrimmedText", u"  Please run /login \n"_s, u"Please run /login"_s },
        AuthCase{ "BacktickedLoginCommand", u"Run `claude auth login` first"_s, u"Run `claude auth login` first"_s },
        AuthCase{ "ExpiredOAuthToken", u"The OAuth TOKEN has Expired"_s, u"The OAuth TOKEN has Expired"_s },
        AuthCase{ "ExpiredTokenOfSomethingElse", u"token expired for the cache"_s, std::nullopt },
        AuthCase{ "ForbiddenAlone", u"403 Forbidden"_s, std::nullopt },
        AuthCase{ "ForbiddenWithOAuth", u"Forbidden: oauth scope"_s, u"Forbidden: oauth scope"_s },
        AuthCase{ "UnauthorizedAlone", u"401 Unauthorized"_s, u"401 Unauthorized"_s },
        AuthCase{ "Unrelated", u"Connection refused"_s, std::nullopt }, AuthCase{ "Blank", u" \n "_s, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClaudeFailureText, RejectedFlagsNeedTheFlagAndARejection)
{
    EXPECT_TRUE(
        ClaudeCLIService::isPartialMessagesFlagRejected(u"error: Unknown option '--include-partial-messages'"_s));
    EXPECT_TRUE(ClaudeCLIService::isPartialMessagesFlagRejected(
        u"--include-partial-messages requires --output-format=stream-json"_s));
    EXPECT_FALSE(ClaudeCLIService::isPartialMessagesFlagRejected(u"error: unknown option '--effort'"_s));

    EXPECT_TRUE(ClaudeCLIService::isStreamJSONOutputRejected(u"--output-format requires --print"_s));
    EXPECT_TRUE(ClaudeCLIService::isStreamJSONOutputRejected(u"Invalid value 'stream-json'"_s));
    EXPECT_FALSE(ClaudeCLIService::isStreamJSONOutputRejected(u"error: unknown option '--effort'"_s));
}

TEST(ClaudeFailureText, InvalidThinkingSignature)
{
    EXPECT_TRUE(ClaudeCLIService::isInvalidThinkingSignatureError(u"400 Invalid signature in thinking block"_s));
    EXPECT_TRUE(ClaudeCLIService::isInvalidThinkingSignatureError(u"the Signature of a thinking block is stale"_s));
    // As the CLI prints the API's answer.
    EXPECT_TRUE(ClaudeCLIService::isInvalidThinkingSignatureError(
        u"API Error: 400 messages.1.content.0: Invalid `signature` in `thinking` block"_s));
    EXPECT_FALSE(ClaudeCLIService::isInvalidThinkingSignatureError(u"invalid signature"_s));
}

TEST(ClaudeFailureText, PermissionBridgeRejection)
{
    struct Case {
        QString combined;
        QString attemptText;
        std::optional<QString> sessionID;
        bool expected;
    };
    const QList<Case> cases{
        { u"unknown tool mcp__corvane_permissions__approval_prompt"_s, u"some text"_s, std::nullopt, false },
        { u"unknown tool mcp__corvane_permissions__approval_prompt"_s, {}, u"abc"_s, false },
        { u"no such tool corvane_permissions"_s, u"  "_s, u" "_s, true },
        { u"MCP server failed"_s, {}, std::nullopt, true },
        { u"error: unknown option '--x'"_s, {}, std::nullopt, true },
        { u"mcp said hello"_s, {}, std::nullopt, false },
        { u"Connection refused"_s, {}, std::nullopt, false },
    };
    for (const Case &test : cases) {
        EXPECT_EQ(ClaudeCLIService::isPermissionBridgeRejected(test.combined, test.attemptText, test.sessionID),
            test.expected)
            << test.combined.toStdString();
    }
}
