// The window's switch of account when a run stops at a usage limit, over a store of the test's.

#include "account_store_fixture.h"
#include "accounts/account_switch_announcement.h"
#include "built_features.h"
#include "held_route.h"
#include "test_environment.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class AccountSwitchAtLimit : public AccountStoreTest
{
};

// A Claude run that ends with a usage limit leaves the used-up account for one with room, says so,
// and offers the run's message again unless the user typed something meanwhile; a run that failed
// otherwise switches nothing.
TEST_F(AccountSwitchAtLimit, ARunStoppedByItsLimitSwitchesTheAccountAndOffersItsMessageAgain)
{
    const ProviderAccount spare = extra(AccountProvider::Claude, accountA);
    storeExtraAccounts({ spare });
    const ProviderAccount primary = ProviderAccount::primary(AccountProvider::Claude);

    const struct {
        const char *name;
        QString failure;
        QString typedMeanwhile;
        bool switches;
        QString composerAfter;
    } cases[] = {
        { "Limited", u"You've hit your usage limit"_s, {}, true, u"summarize the log"_s },
        { "LimitedWhileTyping", u"Claude usage limit reached"_s, u"my next words"_s, true, u"my next words"_s },
        { "OtherFailure", u"the network went away"_s, {}, false, {} },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        settle();
        store().activateAccount(primary, AccountSwitchEvent::Reason::Manual);
        know(primary, u"first@example.com"_s, 0.6);
        know(spare, u"second@example.com"_s, 0.9);
        TestPorts ports;
        auto route = std::make_shared<HeldRoute>();
        route->outcome = std::unexpected(
            RunError(AgentCLIError{ AgentCLI::Claude, AgentCLIError::Kind::CommandFailed, test.failure }));
        ports.claudeRoute = route;
        ports.accountStore = [this] { return &store(); };
        QStringList statusLines; // outlives the window that writes it
        Built<WindowFeatures> features(ports.services());
        features.session.setAuthState(ClaudeAuth::Authenticated{});
        features.threads.startNewThread(TestEnvironment::scratchHome());
        const Published<QString> &statusText = features.session.state().statusText;
        statusText.addListener([&] { statusLines.append(statusText.get()); });

        SendMessageRequest request;
        request.prompt = u"summarize the log"_s;
        features.send.sendMessage(request);
        ASSERT_TRUE(waitUntil([&] { return !route->given().isEmpty(); }));
        features.composer.setComposerText(test.typedMeanwhile);
        route->gate.open();
        ASSERT_TRUE(waitUntil([&] { return features.runs.state().runs.isEmpty(); }));

        EXPECT_EQ(store().activeAccount(AccountProvider::Claude), test.switches ? spare : primary);
        EXPECT_EQ(statusLines.contains(
                      AccountSwitchAnnouncement::limitReachedStatus(AccountProvider::Claude, u"second@example.com"_s)),
            test.switches);
        EXPECT_EQ(statusLines.contains(AccountSwitchAnnouncement::messageRestoredStatus(u"second@example.com"_s)),
            test.switches && test.typedMeanwhile.isEmpty())
            << statusLines.join(u" | "_s).toStdString();
        EXPECT_EQ(features.composer.state().text.get(), test.composerAfter);
        settleBackgroundWork();
    }
}

} // namespace
