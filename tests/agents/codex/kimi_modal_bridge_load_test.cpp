#include "agents/codex/kimi_modal_responses_bridge.h"
#include "bridge_client.h"
#include "peers_test_support.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Bridge = KimiModalResponsesBridge;

// Many long answers through one bridge at once: every one arrives whole, in order, and only on its
// own connection. (How fast, and how much memory it takes, is bench/kimi_modal_bridge_bench.)
TEST(KimiModalBridgeLoad, TwoHundredAnswersOfAMegabyteSixteenAtOnceArriveWholeAndUnmixed)
{
    constexpr int answerSize = 1024 * 1024;
    auto mock = MockServer::start(MockServer::Api::ChatCompletions, TestEnvironment::scratchHome() + u"/upstream"_s,
        { .scenario = u"echo"_s, .arguments = { u"--size"_s, QString::number(answerSize), u"--chunk"_s, u"8192"_s } });
    ASSERT_TRUE(mock) << mock.error().toStdString();
    UserDefaults::setValue(Preferences::kimiModalEndpointAddress.key, (*mock)->baseUrl());
    Bridge bridge({ u"load-id"_s, u"load-secret"_s, false });
    const auto baseURL = bridge.start();
    ASSERT_TRUE(baseURL) << userMessage(baseURL.error()).toStdString();

    const BridgeClient::LoadResult result
        = BridgeClient::runLoad(*baseURL, u"Bearer "_s + bridge.authorizationToken(), 200, 16, answerSize);
    EXPECT_EQ(result.completed, 200) << result.problems.join(u'\n').toStdString();
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u'\n').toStdString();
    EXPECT_EQ((*mock)->requests().size(), 200);
}
