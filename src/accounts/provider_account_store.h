#pragma once

#include "accounts/account_login_launcher.h"
#include "accounts/account_provider.h"
#include "accounts/account_switch_event.h"
#include "accounts/account_usage_source.h"
#include "accounts/provider_account.h"
#include "accounts/provider_account_identity.h"
#include "accounts/provider_account_usage.h"
#include "model/ai_provider.h"
#include "platform/clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The accounts of the agent CLIs: the primary account of each provider (the CLI's default
// configuration) and the extra accounts the user added, which one is active per provider, who each
// is signed in as and how much of its usage is left. It keeps the active accounts' folders in
// ProviderAccountEnvironment, so every CLI child the application starts uses the active account.
//
// One store per window, owned by the GUI thread like all its state. Each field announces its own
// change; file reads, folder work and usage probes run on worker threads and hand their results
// back to the GUI thread, where nothing is written once the store is gone.
class ProviderAccountStore : public QObject
{
    Q_OBJECT
public:
    // What the store reaches outside the process with. The login launcher and the usage source are
    // shared with the worker threads, which may outlive the store.
    struct Services {
        Clock &clock;
        std::shared_ptr<AccountLoginLauncher> logins;
        std::shared_ptr<AccountUsageSource> usage;
    };

    // The result of refreshing one account, handed from a worker to the GUI thread.
    struct AccountFetch {
        ProviderAccount account;
        std::optional<ProviderAccountIdentity> identity; // absent when the CLI's files name nobody
        std::optional<AccountUsageReading> claude; // a Claude account whose usage request succeeded
        std::optional<AccountUsageReading> codex; // a Codex account whose rate-limit probe succeeded
        bool authInvalid = false; // a Claude account whose usage request said the login is invalid

        bool operator==(const AccountFetch &) const = default;
    };

    // Sign-in poll: a check every 2 seconds, at most 300 of them (about ten minutes).
    static constexpr std::chrono::milliseconds signInPollInterval{ 2000 };
    static constexpr int signInPollAttempts = 300;

    // Reads the stored accounts, points the account environment at the active ones, and starts
    // the folder preparation and the identity load in the background.
    explicit ProviderAccountStore(Services services, QObject *parent = nullptr);
    ~ProviderAccountStore() override;

    const QList<ProviderAccount> &extraAccounts() const { return m_extraAccounts; }
    // The active account's id per provider; a provider without entry (or with an id that matches
    // none of its accounts) uses its primary account.
    const QHash<AccountProvider, QString> &activeAccountIDs() const { return m_activeAccountIDs; }
    const QHash<QString, ProviderAccountIdentity> &identities() const { return m_identities; }
    const QHash<QString, ProviderAccountUsage> &usage() const { return m_usage; }
    // Accounts whose login is known to be invalid.
    const QSet<QString> &signedOutAccountIDs() const { return m_signedOutAccountIDs; }
    const QSet<QString> &refreshingAccountIDs() const { return m_refreshingAccountIDs; }
    // The account whose sign-in is awaited.
    const std::optional<QString> &pendingSignInAccountID() const { return m_pendingSignInAccountID; }
    // The latest switch, until its toast clears it.
    const std::optional<AccountSwitchEvent> &switchEvent() const { return m_switchEvent; }
    // Switch accounts by themselves when a usage limit is reached; stored at once.
    bool autoSwitchEnabled() const { return m_autoSwitchEnabled; }
    void setAutoSwitchEnabled(bool enabled);

    // The provider's primary account, then its extra accounts in the order they were added.
    QList<ProviderAccount> accounts(AccountProvider provider) const;
    ProviderAccount activeAccount(AccountProvider provider) const;
    // The nickname, else the identity's e-mail or name, else "New account" (extra) or
    // "Claude login" / "Codex login" (primary).
    QString accountDisplayLabel(const ProviderAccount &account) const;

    // Creates and stores an extra account and starts its sign-in (the CLI's login opens at once).
    ProviderAccount addProviderAccount(AccountProvider provider);
    // Forgets an extra account (activating the primary account first when it was active) and
    // removes its folder in the background; a primary account is never removed.
    void removeProviderAccount(const ProviderAccount &account);
    // Sets the trimmed nickname of an extra account, or clears it when nothing is left.
    void renameProviderAccount(const ProviderAccount &account, const QString &nickname);

    // Makes one of the provider's accounts active: stored, handed to the CLIs at once, announced
    // as a switch event and by activeAccountChanged. Nothing happens when it is active already.
    void activateAccount(const ProviderAccount &account, AccountSwitchEvent::Reason reason);
    // The toast of that event went away; a newer event stays.
    void clearAccountSwitchEvent(const QUuid &eventID);
    // The best other signed-in account of the same provider that is not used up.
    std::optional<ProviderAccount> pickFallbackAccount(const ProviderAccount &current) const;
    // After new usage was stored: with automatic switching on, leaves a used-up active account for
    // the best other account whose usage has been measured.
    void autoSwitchIfNeeded(AccountProvider provider);
    // A run of this provider stopped at a usage limit: marks the active account used up and, with
    // automatic switching on, activates the best other account. Returns the account switched to.
    std::optional<ProviderAccount> switchOnLimitReached(AIProvider provider);

    // Opens the account's login and watches its folder until the CLI has written a new login (a
    // login that was there already does not count), replacing any sign-in in progress.
    void beginSignIn(const ProviderAccount &account);
    // Stops the sign-in in progress; a new account that never signed in is removed.
    void cancelSignIn();
    void finishSignIn(const ProviderAccount &account, bool success);

    // Fetches identity and usage of these accounts at once, each on its own thread; accounts whose
    // refresh is still running are skipped. The automatic switch runs when all have arrived.
    void refreshAccounts(const QList<ProviderAccount> &accounts);
    // The application's usage refresh hands over the active accounts' usage: the active Claude
    // account's (only a measured one is filed), whether its login was refused, and the active
    // Codex account's. Then the other accounts are refreshed.
    void recordActiveUsage(const std::optional<AccountUsageReading> &claude, bool claudeAuthInvalid,
        const std::optional<AccountUsageReading> &codex);
    // Reads every account's identity again in the background; only changed entries are written.
    void loadAccountIdentities();
    // One account's identity and usage, read through its own folder. Blocks; any thread. A Codex
    // account whose files name nobody is not probed.
    static AccountFetch fetchAccount(const ProviderAccount &account, AccountUsageSource &usage);
    void applyAccountFetch(const AccountFetch &fetch, const std::optional<ProviderAccountUsage> &usage);

Q_SIGNALS:
    void extraAccountsChanged();
    void activeAccountIDsChanged();
    void identitiesChanged();
    void usageChanged();
    void signedOutAccountIDsChanged();
    void refreshingAccountIDsChanged();
    void pendingSignInAccountIDChanged();
    void switchEventChanged();
    void autoSwitchEnabledChanged();
    // After every activation that changed the provider's active account.
    void activeAccountChanged(AccountProvider provider);
    // The folder of a removed account is gone.
    void accountFilesRemoved(const QString &accountID);
    // An account's login could not be opened (no terminal emulator, no CLI); `reason` says why and
    // what to do, for the user. The sign-in has ended.
    void signInCouldNotOpen(const QString &accountID, const QString &reason);
    // Folder work on an account stopped; `reason` is a sentence for the user. Nothing was lost.
    void accountFolderProblem(const QString &accountID, const QString &reason);

private:
    void persistExtraAccounts();
    void persistActiveAccounts();
    void setIdentity(const QString &accountID, const std::optional<ProviderAccountIdentity> &identity);
    void setUsage(const QString &accountID, const ProviderAccountUsage &usage);
    void setSignedOut(const QString &accountID, bool signedOut);
    void setPendingSignIn(const std::optional<QString> &accountID);
    bool isKnownAccount(const ProviderAccount &account) const;
    void startFolderPreparation(const QList<ProviderAccount> &accounts);
    void startFileRemoval(const ProviderAccount &account);
    void runLoginStep(const ProviderAccount &account, quint64 generation);
    // `loginBefore`: the account's login as it was before the login opened (its fingerprint);
    // only a login that differs from it ends the sign-in.
    void scheduleSignInCheck(
        const ProviderAccount &account, quint64 generation, int attempts, const QByteArray &loginBefore);

    Services m_services;
    QList<ProviderAccount> m_extraAccounts;
    QHash<AccountProvider, QString> m_activeAccountIDs;
    QHash<QString, ProviderAccountIdentity> m_identities;
    QHash<QString, ProviderAccountUsage> m_usage;
    QSet<QString> m_signedOutAccountIDs;
    QSet<QString> m_refreshingAccountIDs;
    std::optional<QString> m_pendingSignInAccountID;
    std::optional<AccountSwitchEvent> m_switchEvent;
    bool m_autoSwitchEnabled = true;
    // The stored list held entries that did not decode: it is kept aside before it is overwritten.
    bool m_extraAccountsReadInPart = false;
    // Each sign-in gets a new generation; a poll whose generation is not the current one stops.
    quint64 m_signInGeneration = 0;
    TimerHandle m_signInTimer;
};
