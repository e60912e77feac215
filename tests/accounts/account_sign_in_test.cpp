#include "account_store_fixture.h"
#include "qt_test_printers.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using SignInTest = AccountStoreTest;

TEST_F(SignInTest, NewAccountSignsInOnceTheCliWroteItsLogin)
{
    const ProviderAccount added = store().addProviderAccount(AccountProvider::Claude);
    EXPECT_EQ(store().pendingSignInAccountID(), added.id);
    EXPECT_EQ(store().extraAccounts(), QList<ProviderAccount>{ added });
    settle();
    const QString folder = folderOf(added);
    EXPECT_EQ(m_logins->opened(),
        (QList<std::pair<AccountProvider, std::optional<QString>>>{ { AccountProvider::Claude, folder } }));
    EXPECT_TRUE(QFileInfo(folder + u"/projects"_s).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(folder + u"/.claude.json"_s));

    for (int check = 1; check <= 4; ++check)
        advance(2s);
    EXPECT_FALSE(store().identities().contains(added.id));
    EXPECT_EQ(store().pendingSignInAccountID(), added.id);

    writeClaudeLogin(folder, u"test-token-new"_s, u"new@example.com"_s);
    advance(2s);

    EXPECT_EQ(store().identities().value(added.id).email, u"new@example.com"_s);
    EXPECT_EQ(store().pendingSignInAccountID(), std::nullopt);
    // The refresh that follows asks for this account alone.
    EXPECT_EQ(m_usage->asked(), QStringList{ folder });
    EXPECT_TRUE(store().refreshingAccountIDs().isEmpty());
    EXPECT_EQ(m_clock.nextDueIn(), std::nullopt);
}

// Signing in again waits for a new login: the login the account's folder still holds (its
// identity readable) does not end the sign-in; new tokens of the same user do. Both CLIs alike.
TEST_F(SignInTest, SigningInAgainWaitsForANewLoginNotTheOneThere)
{
    const struct {
        const char *name;
        AccountProvider provider;
    } cases[] = { { "Claude", AccountProvider::Claude }, { "Codex", AccountProvider::Codex } };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const ProviderAccount account = extra(test.provider, accountA);
        storeExtraAccounts({ account });
        const auto login = [&](const QString &token) {
            if (test.provider == AccountProvider::Claude)
                writeClaudeLogin(folderOf(account), token, u"same@example.com"_s);
            else
                writeJson(folderOf(account) + u"/auth.json"_s, QJsonObject{ { u"OPENAI_API_KEY"_s, token } });
        };
        login(u"token-expired"_s);
        store().beginSignIn(account);
        settle();
        for (int check = 1; check <= 3; ++check)
            advance(2s);
        EXPECT_EQ(store().pendingSignInAccountID(), account.id) << "the old login is not a new one";

        login(u"token-fresh"_s);
        advance(2s);
        EXPECT_EQ(store().pendingSignInAccountID(), std::nullopt);
        EXPECT_TRUE(store().identities().contains(account.id));
        EXPECT_EQ(m_clock.nextDueIn(), std::nullopt);
        m_store.reset();
        settle();
        QDir(folderOf(account)).removeRecursively();
    }
}

TEST_F(SignInTest, LoginThatCannotOpenRemovesTheNewAccount)
{
    m_logins->setSucceeds(false);
    QSignalSpy told(&store(), &ProviderAccountStore::signInCouldNotOpen);
    const ProviderAccount added = store().addProviderAccount(AccountProvider::Codex);
    settle();
    ASSERT_EQ(told.count(), 1) << "the user is told why nothing opened";
    EXPECT_EQ(told.first().at(0).toString(), added.id);
    EXPECT_EQ(told.first().at(1).toString(), u"No terminal emulator was found. Set TERMINAL to the one you use."_s);
    EXPECT_TRUE(store().extraAccounts().isEmpty());
    EXPECT_EQ(store().pendingSignInAccountID(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(folderOf(added)));
}

TEST_F(SignInTest, CancellingRemovesANewAccountButKeepsARenewal)
{
    const ProviderAccount renewed = extra(AccountProvider::Codex, accountA);
    storeExtraAccounts({ renewed });
    know(renewed, u"a@example.com"_s, std::nullopt);

    const ProviderAccount added = store().addProviderAccount(AccountProvider::Codex);
    settle();
    advance(2s);
    store().cancelSignIn();
    EXPECT_EQ(store().extraAccounts(), QList<ProviderAccount>{ renewed });
    EXPECT_EQ(store().pendingSignInAccountID(), std::nullopt);

    store().beginSignIn(renewed);
    settle();
    store().cancelSignIn();
    settle();
    EXPECT_EQ(store().extraAccounts(), QList<ProviderAccount>{ renewed });
    EXPECT_EQ(store().identities().value(accountA).email, u"a@example.com"_s);
    EXPECT_EQ(store().pendingSignInAccountID(), std::nullopt);
    // Nothing keeps polling.
    advance(10s);
    EXPECT_FALSE(store().identities().contains(added.id));
}

TEST_F(SignInTest, ANewSignInStopsTheOneBefore)
{
    const ProviderAccount first = store().addProviderAccount(AccountProvider::Codex);
    settle();
    const ProviderAccount second = store().addProviderAccount(AccountProvider::Codex);
    settle();
    writeJson(folderOf(first) + u"/auth.json"_s, QJsonObject{ { u"OPENAI_API_KEY"_s, u"sk-first"_s } });
    advance(2s);

    EXPECT_EQ(store().pendingSignInAccountID(), second.id);
    EXPECT_FALSE(store().identities().contains(first.id));
    EXPECT_EQ(store().extraAccounts(), (QList<ProviderAccount>{ first, second }));
}

TEST_F(SignInTest, PrimaryRenewalThatTimesOutOnlyClearsThePendingMark)
{
    const ProviderAccount primary = ProviderAccount::primary(AccountProvider::Codex);
    store().beginSignIn(primary);
    settle();
    EXPECT_EQ(m_logins->opened().first().second, std::nullopt);
    for (int check = 1; check < ProviderAccountStore::signInPollAttempts; ++check)
        advance(2s);
    EXPECT_EQ(store().pendingSignInAccountID(), primary.id);
    advance(2s);
    EXPECT_EQ(store().pendingSignInAccountID(), std::nullopt);
    EXPECT_EQ(m_clock.nextDueIn(), std::nullopt);
    EXPECT_EQ(store().accounts(AccountProvider::Codex), QList<ProviderAccount>{ primary });
}

} // namespace
