// The parts of a signed-in window made over a view model without any QML: the accounts part
// following the process's account store, the chats' deck on the window's virtual clock, and one
// teardown for all of them.

#include "account_store_fixture.h"
#include "accounts/process_accounts.h"
#include "test_window.h"
#include "ui/shell/window_parts.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class WindowPartsAccounts : public AccountStoreTest
{
};

} // namespace

// While the window's parts live, a change of the store's active account (a switch in the accounts
// section, or one at a usage limit) re-checks the sign-in; once they are gone, as when the window
// signs out, the window hears nothing of the store.
TEST_F(WindowPartsAccounts, AnActiveAccountChangeRechecksTheSignInWhileThePartsLive)
{
    const ProviderAccount spare = extra(AccountProvider::Claude, accountA);
    storeExtraAccounts({ spare });
    ProcessAccounts::install(&store(), nullptr);
    const auto uninstall = qScopeGuard([] { ProcessAccounts::install(nullptr, nullptr); });
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    auto parts = std::make_unique<WindowParts>(vm);
    ASSERT_TRUE(parts->accounts() && parts->challenge());
    EXPECT_FALSE(parts->updates()) << "no update service in the process";
    settleBackgroundWork();
    const int checks = ports.scriptedClaude().authChecks;

    store().activateAccount(spare, AccountSwitchEvent::Reason::Manual);
    settleBackgroundWork();
    EXPECT_EQ(ports.scriptedClaude().authChecks, checks + 1);

    parts.reset();
    store().activateAccount(ProviderAccount::primary(AccountProvider::Claude), AccountSwitchEvent::Reason::Manual);
    settleBackgroundWork();
    EXPECT_EQ(ports.scriptedClaude().authChecks, checks + 1);
}

// Without a process store the accounts part makes no faces; the other parts are there all the same.
TEST(WindowParts, WithoutAProcessStoreTheAccountsHaveNoFaces)
{
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    WindowParts parts(vm);
    EXPECT_FALSE(parts.accounts());
    EXPECT_FALSE(parts.challenge());
    ASSERT_TRUE(parts.chats()->notchBar());
    EXPECT_FALSE(parts.chats()->dockedPanel());
}

// The deck mounts closed and opens after its fallback delay on the window's clock; a close unmounts
// it 220 ms later. Parts let go while a deck is mounted take its timers with them.
TEST(WindowParts, TheDeckOpensAndUnmountsOnTheWindowsClock)
{
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    auto parts = std::make_unique<WindowParts>(vm);
    ShellChatsViewModel &chats = *parts->chats();

    chats.openDeck();
    EXPECT_TRUE(chats.isDeckMounted());
    ASSERT_TRUE(chats.deck());
    EXPECT_FALSE(chats.isDeckOpen());
    ports.clock->advance(ShellChatsViewModel::openFallbackDelay - 1ms);
    EXPECT_FALSE(chats.isDeckOpen());
    ports.clock->advance(1ms);
    EXPECT_TRUE(chats.isDeckOpen());

    chats.closeDeck();
    EXPECT_FALSE(chats.isDeckOpen());
    EXPECT_TRUE(chats.isDeckMounted());
    ports.clock->advance(ShellChatsViewModel::closeUnmountDelay - 1ms);
    EXPECT_TRUE(chats.isDeckMounted());
    ports.clock->advance(1ms);
    EXPECT_FALSE(chats.isDeckMounted());
    EXPECT_FALSE(chats.deck());

    chats.openDeck();
    ASSERT_TRUE(chats.isDeckMounted());
    parts.reset();
    ports.clock->advance(1s);
}
