// The parts of a signed-in window made over a view model without any QML: the shell's state and
// the chats following each other, the accounts part following the process's account store, the
// chats' deck on the window's virtual clock, the shown section's model, and one teardown for all of
// them.

#include "account_store_fixture.h"
#include "accounts/process_accounts.h"
#include "fake_skills_platform.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "test_window.h"
#include "viewmodel/assembly/window_parts.h"
#include "viewmodel/threads/sidebar_view_model.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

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
    FakeSkillsPlatform platform;
    auto parts = std::make_unique<WindowParts>(vm, platform);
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
    FakeSkillsPlatform platform;
    WindowParts parts(vm, platform);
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
    FakeSkillsPlatform platform;
    auto parts = std::make_unique<WindowParts>(vm, platform);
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

// The shell's state is made with the parts, without QML: it takes the start-up stage's hand-off in
// force as it is made, follows the view model's folders, and it and the chats follow each other
// (the chats' requests change the shell's state, which the chats then show).
TEST(WindowParts, TheShellsStateAndTheChatsFollowEachOther)
{
    UserDefaults::setValue(Preferences::chatSidebarDocked.key, false);
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    FakeSkillsPlatform platform;
    const QDateTime bloom = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    WindowParts parts(vm, platform, bloom);
    MainShellState &shell = *parts.shell();
    ShellChatsViewModel &chats = *parts.chats();
    EXPECT_TRUE(shell.continuesStartupStage());
    EXPECT_EQ(shell.stageEpoch(), bloom);
    // Without a hand-off the stage starts at the window clock's now, not the machine's.
    WindowParts fresh(vm, platform);
    EXPECT_FALSE(fresh.shell()->continuesStartupStage());
    EXPECT_EQ(fresh.shell()->stageEpoch(), ports.clock->now());

    vm.sidebar()->setActiveFolderProjectPath(u"/work/project"_s);
    EXPECT_EQ(shell.activeFolderProjectPath(), u"/work/project"_s);
    EXPECT_EQ(shell.projectFolders(), vm.sidebar()->folders());

    EXPECT_FALSE(chats.isSidebarDocked());
    Q_EMIT chats.toggleDockedRequested();
    EXPECT_TRUE(shell.isChatSidebarDocked());
    EXPECT_TRUE(chats.isSidebarDocked());
    EXPECT_TRUE(chats.dockedPanel());
    EXPECT_EQ(chats.dockedPanelWidth(), shell.dockedSidebarWidth());

    Q_EMIT chats.toggleSettingsRequested();
    EXPECT_EQ(shell.selectedSection(), MainShellState::Section::Settings);
    EXPECT_EQ(chats.selectedSection(), int(MainShellState::Section::Settings));
    Q_EMIT chats.sectionChosen(int(MainShellState::Section::Usage));
    EXPECT_EQ(chats.selectedSection(), int(MainShellState::Section::Usage));
    shell.setSectionsWithViews({ int(MainShellState::Section::Threads) });
    EXPECT_EQ(chats.sectionsWithViews(), QList<int>{ int(MainShellState::Section::Threads) });
    EXPECT_EQ(chats.selectedSection(), int(MainShellState::Section::Threads));
}

// A section's model is made as its section is shown, before the view that reads it, and goes once
// the section is left, after its view (on the next turn of the event loop): each showing starts
// afresh. The skills library's model works through the platform the parts were given.
TEST(WindowParts, ASectionsModelLivesWhileItsSectionShows)
{
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    FakeSkillsPlatform platform;
    WindowParts parts(vm, platform);
    MainShellState &shell = *parts.shell();
    QSignalSpy changed(&parts, &WindowParts::sectionModelsChanged);
    EXPECT_FALSE(parts.settings());
    EXPECT_FALSE(parts.skills());

    shell.selectSection(MainShellState::Section::Skills);
    ASSERT_TRUE(parts.skills());
    EXPECT_FALSE(parts.settings());
    EXPECT_EQ(changed.count(), 1);
    parts.skills()->openLearnMore();
    EXPECT_EQ(platform.openedURLs.size(), 1) << "through the given platform";

    const QPointer<SkillsLibraryViewModel> firstSkills = parts.skills();
    shell.selectSection(MainShellState::Section::Settings);
    ASSERT_TRUE(parts.settings());
    EXPECT_EQ(parts.skills(), firstSkills) << "until the library's view has gone";
    QCoreApplication::sendPostedEvents(&parts, QEvent::MetaCall);
    EXPECT_FALSE(parts.skills());
    EXPECT_FALSE(firstSkills);
    EXPECT_TRUE(parts.settings());

    shell.selectSection(MainShellState::Section::Skills);
    QCoreApplication::sendPostedEvents(&parts, QEvent::MetaCall);
    EXPECT_TRUE(parts.skills());
    EXPECT_FALSE(parts.settings());
    shell.selectSection(MainShellState::Section::Threads);
    QCoreApplication::sendPostedEvents(&parts, QEvent::MetaCall);
    EXPECT_FALSE(parts.skills());
    EXPECT_FALSE(parts.settings());
}
