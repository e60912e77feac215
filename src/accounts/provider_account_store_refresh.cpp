#include "accounts/account_folders.h"
#include "accounts/agent_cli_identity.h"
#include "accounts/provider_account_store.h"
#include "platform/background_job.h"

ProviderAccountStore::AccountFetch ProviderAccountStore::fetchAccount(
    const ProviderAccount &account, AccountUsageSource &usage)
{
    const std::optional<QString> folder = AccountFolders::accountConfigDirectory(account);
    std::optional<ProviderAccountIdentity> identity = AgentCliIdentity::readAccountIdentity(account);
    if (account.provider == AccountProvider::Codex) {
        // Nobody signed in: no codex child is started for this account.
        if (!identity)
            return { account, std::nullopt, std::nullopt, std::nullopt, false };
        return { account, std::move(identity), std::nullopt, usage.codexUsage(folder), false };
    }
    ClaudeAccountUsage claude = usage.claudeUsage(folder);
    return { account, std::move(identity), std::move(claude.usage), std::nullopt, claude.authInvalid };
}

void ProviderAccountStore::refreshAccounts(const QList<ProviderAccount> &accounts)
{
    QList<ProviderAccount> kept;
    for (const ProviderAccount &account : accounts) {
        if (!m_refreshingAccountIDs.contains(account.id)
            && std::ranges::find(kept, account.id, &ProviderAccount::id) == kept.end())
            kept.append(account);
    }
    if (kept.isEmpty())
        return;
    for (const ProviderAccount &account : std::as_const(kept))
        m_refreshingAccountIDs.insert(account.id);
    Q_EMIT refreshingAccountIDsChanged();

    auto remaining = std::make_shared<qsizetype>(kept.size());
    for (const ProviderAccount &account : std::as_const(kept)) {
        BackgroundJob::run(
            this, [account, usage = m_services.usage] { return fetchAccount(account, *usage); },
            [this, remaining](const AccountFetch &fetch) {
                const std::optional<AccountUsageReading> &reading = fetch.claude ? fetch.claude : fetch.codex;
                applyAccountFetch(
                    fetch, reading ? std::optional(reading->fetchedAt(m_services.clock.now())) : std::nullopt);
                if (--*remaining == 0) {
                    autoSwitchIfNeeded(AccountProvider::Claude);
                    autoSwitchIfNeeded(AccountProvider::Codex);
                }
            });
    }
}

void ProviderAccountStore::applyAccountFetch(
    const AccountFetch &fetch, const std::optional<ProviderAccountUsage> &usage)
{
    if (m_refreshingAccountIDs.remove(fetch.account.id))
        Q_EMIT refreshingAccountIDsChanged();
    // A result for an account removed while it was fetched is dropped.
    if (!isKnownAccount(fetch.account))
        return;
    setIdentity(fetch.account.id, fetch.identity);
    if (usage)
        setUsage(fetch.account.id, *usage);
    if (fetch.authInvalid)
        setSignedOut(fetch.account.id, true);
    else if (usage)
        setSignedOut(fetch.account.id, false);
}

void ProviderAccountStore::recordActiveUsage(const std::optional<AccountUsageReading> &claude, bool claudeAuthInvalid,
    const std::optional<AccountUsageReading> &codex)
{
    const QDateTime now = m_services.clock.now();
    const ProviderAccount activeClaude = activeAccount(AccountProvider::Claude);
    if (claude && claude->measured)
        setUsage(activeClaude.id, claude->fetchedAt(now));
    if (claudeAuthInvalid)
        setSignedOut(activeClaude.id, true);
    if (codex)
        setUsage(activeAccount(AccountProvider::Codex).id, codex->fetchedAt(now));

    loadAccountIdentities();

    QList<ProviderAccount> inactive;
    for (const AccountProvider provider : allCases<AccountProvider>()) {
        const QString activeID = activeAccount(provider).id;
        for (const ProviderAccount &account : accounts(provider)) {
            if (account.id != activeID)
                inactive.append(account);
        }
    }
    if (!inactive.isEmpty()) {
        refreshAccounts(inactive);
        return;
    }
    autoSwitchIfNeeded(AccountProvider::Claude);
    autoSwitchIfNeeded(AccountProvider::Codex);
}

void ProviderAccountStore::loadAccountIdentities()
{
    const QList<ProviderAccount> all = accounts(AccountProvider::Claude) + accounts(AccountProvider::Codex);
    BackgroundJob::run(
        this,
        [all] {
            QList<std::optional<ProviderAccountIdentity>> read;
            for (const ProviderAccount &account : all)
                read.append(AgentCliIdentity::readAccountIdentity(account));
            return read;
        },
        [this, all](const QList<std::optional<ProviderAccountIdentity>> &read) {
            for (qsizetype i = 0; i < all.size(); ++i) {
                if (isKnownAccount(all[i]))
                    setIdentity(all[i].id, read[i]);
            }
        });
}
