#include "viewmodel/accounts/account_switch_controller.h"

#include "accounts/account_switch_announcement.h"
#include "accounts/provider_account_store.h"
#include "accounts/provider_reauthentication.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/session/session.h"

AccountSwitchController::AccountSwitchController(
    Session &session, ComposerController &composer, std::function<ProviderAccountStore *()> store)
    : m_session(session)
    , m_composer(composer)
    , m_store(std::move(store))
{ }

void AccountSwitchController::switchOnLimitReached(AIProvider provider, const std::optional<QString> &pendingPrompt)
{
    ProviderAccountStore *store = m_store ? m_store() : nullptr;
    if (!store)
        return;
    if (const std::optional<ProviderAccount> account = store->switchOnLimitReached(provider))
        announceSwitch(*store, *account, pendingPrompt);
}

void AccountSwitchController::announceSwitch(
    const ProviderAccountStore &store, const ProviderAccount &account, const std::optional<QString> &pendingPrompt)
{
    const QString label = store.accountDisplayLabel(account);
    m_session.showStatus(AccountSwitchAnnouncement::limitReachedStatus(account.provider, label));
    if (!pendingPrompt || !PromptRestore::canRestore(*pendingPrompt, m_composer.state().text.get()))
        return;
    m_composer.setComposerText(*pendingPrompt);
    m_session.showStatus(AccountSwitchAnnouncement::messageRestoredStatus(label));
}
