#include "account_store_fixture.h"
#include "qt_test_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using RefreshTest = AccountStoreTest;

TEST_F(RefreshTest, AnAccountUnderRefreshIsNotFetchedTwice)
{
    const ProviderAccount claudeA = extra(AccountProvider::Claude, accountA);
    storeExtraAccounts({ claudeA });
    m_usage->setClaude(folderOf(claudeA), { usageLeft(0.4), false });
    m_usage->hold();

    store().refreshAccounts({ claudeA });
    ASSERT_TRUE(waitUntil([&] { return m_usage->asked().size() == 1; }));
    EXPECT_EQ(store().refreshingAccountIDs(), QSet<QString>{ accountA });
    QSignalSpy refreshing(&store(), &ProviderAccountStore::refreshingAccountIDsChanged);
    store().refreshAccounts({ claudeA });
    EXPECT_EQ(refreshing.count(), 0);

    m_usage->release();
    settle();
    EXPECT_EQ(m_usage->asked().size(), 1);
    EXPECT_TRUE(store().refreshingAccountIDs().isEmpty());
    EXPECT_EQ(store().usage().value(accountA).minimumRemainingFraction(), 0.4);
}

TEST_F(RefreshTest, ActiveUsageIsFiledAndTheOthersRefreshedBeforeTheSwitch)
{
    const ProviderAccount claudeA = extra(AccountProvider::Claude, accountA);
    const ProviderAccount codexB = extra(AccountProvider::Codex, accountB);
    storeExtraAccounts({ claudeA, codexB });
    writeClaudeLogin(TestEnvironment::scratchHome() + u"/.claude"_s, u"test-token-primary"_s, u"me@example.com"_s);
    writeClaudeLogin(folderOf(claudeA), u"test-token-a"_s, u"a@example.com"_s);
    m_usage->setClaude(folderOf(claudeA), { usageLeft(0.6, u"Pro"_s), false });
    m_usage->hold();

    store().recordActiveUsage(usageLeft(0.0, u"Max"_s), false, usageLeft(0.5));

    // Filed under the active accounts at once; the switch waits for the others' refresh.
    EXPECT_EQ(store().usage().value(u"claude-primary"_s), usageLeft(0.0, u"Max"_s).fetchedAt(m_clock.now()));
    EXPECT_EQ(store().usage().value(u"codex-primary"_s).minimumRemainingFraction(), 0.5);
    EXPECT_EQ(store().refreshingAccountIDs(), (QSet<QString>{ accountA, accountB }));
    EXPECT_EQ(store().activeAccount(AccountProvider::Claude).id, u"claude-primary"_s);

    m_usage->release();
    settle();
    EXPECT_EQ(store().activeAccount(AccountProvider::Claude), claudeA);
    EXPECT_EQ(store().switchEvent()->reason, AccountSwitchEvent::Reason::LimitReached);
    EXPECT_EQ(store().switchEvent()->fromLabel, u"me@example.com"_s);
    // The Codex account has no login: it was not probed, only the Claude account was asked.
    EXPECT_EQ(m_usage->asked(), QStringList{ folderOf(claudeA) });
    EXPECT_FALSE(store().identities().contains(accountB));
}

TEST_F(RefreshTest, OnlyAMeasuredClaudeUsageIsFiledAndARefusedLoginMarksTheAccount)
{
    AccountUsageReading estimate = usageLeft(0.2);
    estimate.measured = false;
    store().recordActiveUsage(estimate, false, std::nullopt);
    settle();
    EXPECT_FALSE(store().usage().contains(u"claude-primary"_s));

    store().recordActiveUsage(usageLeft(0.7), true, std::nullopt);
    settle();
    EXPECT_EQ(store().signedOutAccountIDs(), QSet<QString>{ u"claude-primary"_s });
    EXPECT_EQ(store().usage().value(u"claude-primary"_s).minimumRemainingFraction(), 0.7);
}

TEST_F(RefreshTest, RefusedLoginKeepsTheOldUsageUntilARefreshMeasuresAgain)
{
    const ProviderAccount claudeA = extra(AccountProvider::Claude, accountA);
    storeExtraAccounts({ claudeA });
    writeClaudeLogin(folderOf(claudeA), u"test-token-a"_s, u"a@example.com"_s);
    m_usage->setClaude(folderOf(claudeA), { usageLeft(0.6), false });
    store().refreshAccounts({ claudeA });
    settle();

    m_usage->setClaude(folderOf(claudeA), { std::nullopt, true });
    store().refreshAccounts({ claudeA });
    settle();
    EXPECT_TRUE(store().signedOutAccountIDs().contains(accountA));
    EXPECT_EQ(store().usage().value(accountA).minimumRemainingFraction(), 0.6);
    EXPECT_EQ(store().identities().value(accountA).email, u"a@example.com"_s);

    m_usage->setClaude(folderOf(claudeA), { std::nullopt, false });
    store().refreshAccounts({ claudeA });
    settle();
    EXPECT_TRUE(store().signedOutAccountIDs().contains(accountA));

    m_usage->setClaude(folderOf(claudeA), { usageLeft(0.3), false });
    store().refreshAccounts({ claudeA });
    settle();
    EXPECT_FALSE(store().signedOutAccountIDs().contains(accountA));
}

TEST_F(RefreshTest, ALostLoginRemovesTheIdentityButKeepsTheUsage)
{
    const ProviderAccount codexA = extra(AccountProvider::Codex, accountA);
    storeExtraAccounts({ codexA });
    writeJson(folderOf(codexA) + u"/auth.json"_s, QJsonObject{ { u"OPENAI_API_KEY"_s, u"sk-a"_s } });
    m_usage->setCodex(folderOf(codexA), usageLeft(0.4));
    store().refreshAccounts({ codexA });
    settle();
    ASSERT_TRUE(store().identities().contains(accountA));

    QFile::remove(folderOf(codexA) + u"/auth.json"_s);
    store().refreshAccounts({ codexA });
    settle();
    EXPECT_FALSE(store().identities().contains(accountA));
    EXPECT_EQ(store().usage().value(accountA).minimumRemainingFraction(), 0.4);
    EXPECT_EQ(m_usage->asked().size(), 1);
}

TEST_F(RefreshTest, IdentityReloadPublishesOnlyChanges)
{
    writeJson(TestEnvironment::scratchHome() + u"/.codex/auth.json"_s, QJsonObject{ { u"OPENAI_API_KEY"_s, u"k"_s } });
    store().loadAccountIdentities();
    settle();
    ASSERT_TRUE(store().identities().contains(u"codex-primary"_s));

    QSignalSpy changed(&store(), &ProviderAccountStore::identitiesChanged);
    store().loadAccountIdentities();
    settle();
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
