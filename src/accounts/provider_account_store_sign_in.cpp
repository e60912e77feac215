#include "accounts/account_folders.h"
#include "accounts/agent_cli_identity.h"
#include "accounts/detail/account_logging.h"
#include "accounts/provider_account_store.h"
#include "platform/background_job.h"

void ProviderAccountStore::beginSignIn(const ProviderAccount &account)
{
    setPendingSignIn(account.id);
    m_signInTimer.cancel();
    runLoginStep(account, ++m_signInGeneration);
}

void ProviderAccountStore::runLoginStep(const ProviderAccount &account, quint64 generation)
{
    BackgroundJob::run(
        this,
        [account, logins = m_services.logins] {
            if (auto prepared = AccountFolders::prepareAccountDirectory(account); !prepared)
                qCWarning(lcProviderAccounts).noquote()
                    << "the folder of account" << account.id << "is incomplete:" << userMessage(prepared.error());
            // The login already there is not the one awaited: signing in again waits for new tokens.
            QByteArray before = AgentCliIdentity::loginFingerprint(account);
            std::expected<void, QString> opened
                = logins->openLogin(account.provider, AccountFolders::accountConfigDirectory(account));
            return std::pair(std::move(opened), std::move(before));
        },
        [this, account, generation](const std::pair<std::expected<void, QString>, QByteArray> &login) {
            // A newer sign-in or a cancellation took over meanwhile.
            if (generation != m_signInGeneration)
                return;
            if (!login.first) {
                qCWarning(lcProviderAccounts).noquote()
                    << "the" << rawValue(account.provider) << "login could not be opened for account" << account.id;
                finishSignIn(account, false);
                Q_EMIT signInCouldNotOpen(account.id, login.first.error());
                return;
            }
            scheduleSignInCheck(account, generation, 0, login.second);
        });
}

void ProviderAccountStore::scheduleSignInCheck(
    const ProviderAccount &account, quint64 generation, int attempts, const QByteArray &loginBefore)
{
    m_signInTimer
        = m_services.clock.singleShot(signInPollInterval, this, [this, account, generation, attempts, loginBefore] {
              if (generation != m_signInGeneration)
                  return;
              BackgroundJob::run(
                  this,
                  [account, loginBefore]() -> std::optional<ProviderAccountIdentity> {
                      if (AgentCliIdentity::loginFingerprint(account) == loginBefore)
                          return std::nullopt; // no new login yet
                      return AgentCliIdentity::readAccountIdentity(account);
                  },
                  [this, account, generation, attempts, loginBefore](
                      const std::optional<ProviderAccountIdentity> &identity) {
                      if (generation != m_signInGeneration)
                          return;
                      if (identity) {
                          setIdentity(account.id, identity);
                          finishSignIn(account, true);
                      } else if (attempts + 1 >= signInPollAttempts) {
                          finishSignIn(account, false);
                      } else {
                          scheduleSignInCheck(account, generation, attempts + 1, loginBefore);
                      }
                  });
          });
}

void ProviderAccountStore::finishSignIn(const ProviderAccount &account, bool success)
{
    if (m_pendingSignInAccountID == account.id)
        setPendingSignIn(std::nullopt);
    if (success) {
        setSignedOut(account.id, false);
        refreshAccounts({ account });
        return;
    }
    // A new account whose login never landed goes again; a renewal keeps what it had.
    if (!m_identities.contains(account.id) && !account.isPrimary())
        removeProviderAccount(account);
}

void ProviderAccountStore::cancelSignIn()
{
    ++m_signInGeneration;
    m_signInTimer.cancel();
    if (m_pendingSignInAccountID) {
        const auto entry = std::ranges::find(m_extraAccounts, *m_pendingSignInAccountID, &ProviderAccount::id);
        if (entry != m_extraAccounts.end()) {
            const ProviderAccount account = *entry; // the list changes below
            finishSignIn(account, false);
            return;
        }
    }
    setPendingSignIn(std::nullopt);
}
