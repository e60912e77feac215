#pragma once

#include "account_test_support.h"
#include "accounts/provider_account_store.h"
#include "agents/cli/provider_account_environment.h"
#include "platform/user_defaults.h"
#include "virtual_clock.h"

#include <QJsonArray>

#include <memory>

inline const QString accountA = QStringLiteral("11111111-1111-4111-8111-111111111111");
inline const QString accountB = QStringLiteral("22222222-2222-4222-8222-222222222222");
inline const QString accountC = QStringLiteral("33333333-3333-4333-8333-333333333333");

// A store over the test's scratch home, virtual time, a login that opens nothing and scripted usage.
class AccountStoreTest : public testing::Test
{
protected:
    void SetUp() override { clearEnvironment(); }

    void TearDown() override
    {
        m_usage->release();
        m_store.reset();
        EXPECT_TRUE(waitForAccountTasks());
        clearEnvironment();
    }

    static void clearEnvironment()
    {
        ProviderAccountEnvironment::shared().setClaudeConfigDirectory(std::nullopt);
        ProviderAccountEnvironment::shared().setCodexHome(std::nullopt);
    }

    // The store, made on first use from what the settings hold then; its start-up work has ended.
    ProviderAccountStore &store()
    {
        if (!m_store) {
            m_store
                = std::make_unique<ProviderAccountStore>(ProviderAccountStore::Services{ m_clock, m_logins, m_usage });
            settle();
        }
        return *m_store;
    }

    static void settle() { ASSERT_TRUE(waitForAccountTasks()); }

    void advance(std::chrono::milliseconds by)
    {
        m_clock.advance(by);
        settle();
    }

    // Extra accounts as an earlier run stored them.
    static void storeExtraAccounts(const QList<ProviderAccount> &accounts)
    {
        QJsonArray array;
        for (const ProviderAccount &account : accounts)
            array.append(account.toJson());
        UserDefaults::setValue(QStringLiteral("tarnwick.accounts.extra"), QJsonDocument(array).toJson());
    }

    static ProviderAccount extra(AccountProvider provider, const QString &id)
    {
        return { id, provider, std::nullopt, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC) };
    }

    static QString folderOf(const ProviderAccount &account)
    {
        return AccountFolders::accountConfigDirectory(account).value_or(QString());
    }

    // What a refresh would have found: the account signed in as `email` with this much usage left.
    void know(const ProviderAccount &account, const QString &email, std::optional<double> remaining)
    {
        const ProviderAccountIdentity identity{ email, std::nullopt, std::nullopt, std::nullopt };
        store().applyAccountFetch({ account, identity, std::nullopt, std::nullopt, false },
            remaining ? std::optional(usageLeft(*remaining).fetchedAt(m_clock.now())) : std::nullopt);
    }

    VirtualClock m_clock;
    std::shared_ptr<RecordingLogins> m_logins = std::make_shared<RecordingLogins>();
    std::shared_ptr<ScriptedUsage> m_usage = std::make_shared<ScriptedUsage>();
    std::unique_ptr<ProviderAccountStore> m_store;
};
