#include "account_store_fixture.h"
#include "qt_test_printers.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Reason = AccountSwitchEvent::Reason;

namespace {

TEST_F(AccountStoreTest, EmptySettingsGivePrimaryAccountsAndAutomaticSwitching)
{
    EXPECT_TRUE(store().extraAccounts().isEmpty());
    EXPECT_EQ(store().activeAccount(AccountProvider::Claude), ProviderAccount::primary(AccountProvider::Claude));
    EXPECT_EQ(store().activeAccount(AccountProvider::Codex), ProviderAccount::primary(AccountProvider::Codex));
    EXPECT_TRUE(store().autoSwitchEnabled());
    EXPECT_EQ(ProviderAccountEnvironment::shared().claudeConfigDirectory(), std::nullopt);
    EXPECT_EQ(ProviderAccountEnvironment::shared().codexHome(), std::nullopt);
    EXPECT_TRUE(ProviderAccountEnvironment::shared().claudeEnvironmentOverrides().isEmpty());
}

TEST_F(AccountStoreTest, StoredStateIsReadEntryByEntry)
{
    const ProviderAccount codexA = extra(AccountProvider::Codex, accountA);
    const ProviderAccount claudeB = extra(AccountProvider::Claude, accountB);
    QJsonArray stored{ codexA.toJson(), QJsonObject{ { u"id"_s, u"broken"_s } }, claudeB.toJson() };
    UserDefaults::setValue(u"tarnwick.accounts.extra"_s, QJsonDocument(stored).toJson());
    UserDefaults::setValue(u"tarnwick.accounts.active"_s,
        QByteArray(R"({"codex": ")" + accountA.toLatin1() + R"(", "claude": "gone", "kimi": "x"})"));
    UserDefaults::setValue(u"tarnwick.accounts.autoSwitch"_s, u"yes please"_s);

    // The bad entry is left out, not the whole list.
    EXPECT_EQ(store().extraAccounts(), (QList<ProviderAccount>{ codexA, claudeB }));
    EXPECT_EQ(store().activeAccount(AccountProvider::Codex), codexA);
    EXPECT_EQ(store().activeAccount(AccountProvider::Claude), ProviderAccount::primary(AccountProvider::Claude));
    EXPECT_EQ(store().activeAccountIDs().size(), 2); // "kimi" has no accounts
    EXPECT_TRUE(store().autoSwitchEnabled());
    EXPECT_EQ(ProviderAccountEnvironment::shared().codexHome(), folderOf(codexA));
    EXPECT_EQ(ProviderAccountEnvironment::shared().claudeConfigDirectory(), std::nullopt);

    // The stored list is kept aside before the first write replaces it.
    store().renameProviderAccount(claudeB, u"Work"_s);
    QSettings settings(UserDefaults::organization, UserDefaults::application);
    const QStringList aside = settings.allKeys().filter(u"tarnwick.accounts.extra.corrupt-"_s);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(settings.value(aside.first()).toByteArray(), QJsonDocument(stored).toJson());
}

TEST_F(AccountStoreTest, AutoSwitchSettingIsStoredAtOnce)
{
    UserDefaults::setValue(u"tarnwick.accounts.autoSwitch"_s, false);
    EXPECT_FALSE(store().autoSwitchEnabled());
    store().setAutoSwitchEnabled(true);
    EXPECT_TRUE(UserDefaults::boolValue(u"tarnwick.accounts.autoSwitch"_s, false));
}

TEST_F(AccountStoreTest, LabelsFollowNicknameIdentityAndKind)
{
    const ProviderAccount codexA = extra(AccountProvider::Codex, accountA);
    storeExtraAccounts({ codexA });
    EXPECT_EQ(store().accountDisplayLabel(codexA), u"New account"_s);
    EXPECT_EQ(store().accountDisplayLabel(ProviderAccount::primary(AccountProvider::Codex)), u"Codex login"_s);

    store().applyAccountFetch({ codexA, ProviderAccountIdentity{ std::nullopt, u"Bo"_s, std::nullopt, std::nullopt },
                                  std::nullopt, std::nullopt, false },
        std::nullopt);
    EXPECT_EQ(store().accountDisplayLabel(codexA), u"Bo"_s);
    know(codexA, u"bo@example.com"_s, std::nullopt);
    EXPECT_EQ(store().accountDisplayLabel(codexA), u"bo@example.com"_s);

    store().renameProviderAccount(codexA, u"  Team  "_s);
    EXPECT_EQ(store().extraAccounts().first().nickname, u"Team"_s);
    EXPECT_EQ(store().accountDisplayLabel(store().extraAccounts().first()), u"Team"_s);
    store().renameProviderAccount(store().extraAccounts().first(), u" \n "_s);
    EXPECT_EQ(store().extraAccounts().first().nickname, std::nullopt);
    // A primary account never gets a nickname.
    store().renameProviderAccount(ProviderAccount::primary(AccountProvider::Codex), u"Mine"_s);
    EXPECT_EQ(store().accountDisplayLabel(ProviderAccount::primary(AccountProvider::Codex)), u"Codex login"_s);
}

TEST_F(AccountStoreTest, ActivationPointsTheClisAtTheAccountAndAnnouncesIt)
{
    const ProviderAccount codexA = extra(AccountProvider::Codex, accountA);
    storeExtraAccounts({ codexA });
    QSignalSpy changed(&store(), &ProviderAccountStore::activeAccountChanged);

    store().activateAccount(codexA, Reason::Manual);
    EXPECT_EQ(ProviderAccountEnvironment::shared().codexHome(), folderOf(codexA));
    ASSERT_TRUE(store().switchEvent());
    EXPECT_EQ(store().switchEvent()->fromLabel, u"Codex login"_s);
    EXPECT_EQ(store().switchEvent()->toLabel, u"New account"_s);
    EXPECT_EQ(store().switchEvent()->reason, Reason::Manual);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<AccountProvider>(), AccountProvider::Codex);

    // Again: nothing.
    const QUuid firstEvent = store().switchEvent()->id;
    store().activateAccount(codexA, Reason::Manual);
    EXPECT_EQ(store().switchEvent()->id, firstEvent);
    EXPECT_EQ(changed.count(), 1);

    store().activateAccount(ProviderAccount::primary(AccountProvider::Codex), Reason::Manual);
    EXPECT_EQ(ProviderAccountEnvironment::shared().codexHome(), std::nullopt);
    EXPECT_EQ(QJsonDocument::fromJson(UserDefaults::value(u"tarnwick.accounts.active"_s)->toByteArray()).object(),
        (QJsonObject{ { u"codex"_s, u"codex-primary"_s } }));

    // The toast of the first event goes away after the second one came: the second stays.
    const QUuid secondEvent = store().switchEvent()->id;
    store().clearAccountSwitchEvent(firstEvent);
    EXPECT_EQ(store().switchEvent()->id, secondEvent);
    store().clearAccountSwitchEvent(secondEvent);
    EXPECT_FALSE(store().switchEvent());
}

TEST_F(AccountStoreTest, RemovingTheActiveAccountActivatesThePrimaryAndRemovesTheFolder)
{
    const ProviderAccount claudeA = extra(AccountProvider::Claude, accountA);
    storeExtraAccounts({ claudeA });
    store().activateAccount(claudeA, Reason::Manual);
    know(claudeA, u"ada@example.com"_s, 0.5);
    ASSERT_TRUE(QFileInfo(folderOf(claudeA) + u"/projects"_s).isSymLink()); // prepared at start-up
    QSignalSpy removed(&store(), &ProviderAccountStore::accountFilesRemoved);

    store().removeProviderAccount(claudeA);
    settle();

    EXPECT_EQ(store().activeAccount(AccountProvider::Claude), ProviderAccount::primary(AccountProvider::Claude));
    EXPECT_EQ(store().switchEvent()->fromLabel, u"ada@example.com"_s);
    EXPECT_EQ(store().switchEvent()->toLabel, u"Claude login"_s);
    EXPECT_EQ(store().switchEvent()->reason, Reason::Manual);
    EXPECT_EQ(ProviderAccountEnvironment::shared().claudeConfigDirectory(), std::nullopt);
    EXPECT_TRUE(store().extraAccounts().isEmpty());
    EXPECT_FALSE(store().identities().contains(accountA));
    EXPECT_FALSE(store().usage().contains(accountA));
    EXPECT_EQ(QJsonDocument::fromJson(UserDefaults::value(u"tarnwick.accounts.extra"_s)->toByteArray()).array(),
        QJsonArray());
    ASSERT_EQ(removed.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(folderOf(claudeA)));

    store().removeProviderAccount(ProviderAccount::primary(AccountProvider::Claude));
    EXPECT_EQ(store().accounts(AccountProvider::Claude).size(), 1);
}

TEST_F(AccountStoreTest, RemovalThatCannotFoldTheHistorySaysWhy)
{
    const ProviderAccount codexA = extra(AccountProvider::Codex, accountA);
    storeExtraAccounts({ codexA });
    store();
    QFile::remove(folderOf(codexA) + u"/sessions"_s);
    TestEnvironment::writeFile(folderOf(codexA) + u"/sessions/s.jsonl"_s, "account's");
    TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.codex/sessions/s.jsonl"_s, "shared");
    QSignalSpy problem(&store(), &ProviderAccountStore::accountFolderProblem);

    store().removeProviderAccount(codexA);
    settle();

    ASSERT_EQ(problem.count(), 1);
    EXPECT_EQ(problem.first().at(0).toString(), accountA);
    EXPECT_TRUE(problem.first().at(1).toString().contains(u"already exists in the shared history"_s));
    QFile kept(folderOf(codexA) + u"/sessions/s.jsonl"_s);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "account's");
}

TEST_F(AccountStoreTest, AutomaticSwitchNeedsAMeasuredFallbackButALimitMessageDoesNot)
{
    const ProviderAccount codexA = extra(AccountProvider::Codex, accountA);
    const ProviderAccount codexB = extra(AccountProvider::Codex, accountB);
    storeExtraAccounts({ codexA, codexB });
    store().activateAccount(codexA, Reason::Manual);
    know(codexA, u"a@example.com"_s, 0.0);
    know(codexB, u"b@example.com"_s, std::nullopt);

    store().autoSwitchIfNeeded(AccountProvider::Codex);
    EXPECT_EQ(store().activeAccount(AccountProvider::Codex), codexA);

    EXPECT_EQ(store().switchOnLimitReached(AIProvider::Codex), codexB);
    EXPECT_EQ(store().activeAccount(AccountProvider::Codex), codexB);
    EXPECT_EQ(store().switchEvent()->reason, Reason::LimitReached);
    EXPECT_EQ(store().switchEvent()->toLabel, u"b@example.com"_s);
    EXPECT_EQ(ProviderAccountEnvironment::shared().codexHome(), folderOf(codexB));
    // The exhausted account's measured usage was kept: it was used up already.
    EXPECT_EQ(store().usage().value(accountA).windows.first().title, u"5-hour"_s);

    // Once measured with room left, a used-up active account is left for it by the refresh too.
    know(codexB, u"b@example.com"_s, 0.0);
    know(codexA, u"a@example.com"_s, 0.3);
    store().autoSwitchIfNeeded(AccountProvider::Codex);
    EXPECT_EQ(store().activeAccount(AccountProvider::Codex), codexA);
}

TEST_F(AccountStoreTest, LimitMessageWithSwitchingOffOnlyMarksTheAccount)
{
    const ProviderAccount claudeA = extra(AccountProvider::Claude, accountA);
    storeExtraAccounts({ claudeA });
    store().applyAccountFetch(
        { ProviderAccount::primary(AccountProvider::Claude), std::nullopt, std::nullopt, std::nullopt, false },
        usageLeft(0.6, u"Max"_s).fetchedAt(m_clock.now()));
    know(claudeA, u"a@example.com"_s, 0.9);
    store().setAutoSwitchEnabled(false);
    QSignalSpy changed(&store(), &ProviderAccountStore::activeAccountChanged);

    EXPECT_EQ(store().switchOnLimitReached(AIProvider::Claude), std::nullopt);

    EXPECT_EQ(changed.count(), 0);
    const ProviderAccountUsage marked = store().usage().value(u"claude-primary"_s);
    EXPECT_EQ(
        marked, ProviderAccountUsage::limitReached(usageLeft(0.6, u"Max"_s).fetchedAt(QDateTime()), m_clock.now()));
    EXPECT_EQ(store().switchOnLimitReached(AIProvider::Kimi), std::nullopt);
    EXPECT_EQ(store().switchOnLimitReached(AIProvider::KimiModal), std::nullopt);
}

} // namespace
