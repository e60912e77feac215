#pragma once

#include "model/ai_provider.h"

#include <QString>

#include <functional>
#include <optional>

class ComposerController;
struct ProviderAccount;
class ProviderAccountStore;
class Session;

// The window's switch of account when a run stops at a usage limit: the process's account store
// marks the provider's active account used up and, with automatic switching on, activates another;
// a switch is said in the status line and the run's message goes back into the composer unless the
// user has typed something since. Without a store nothing is switched. GUI thread.
class AccountSwitchController
{
public:
    AccountSwitchController(
        Session &session, ComposerController &composer, std::function<ProviderAccountStore *()> store);

    void switchOnLimitReached(AIProvider provider, const std::optional<QString> &pendingPrompt);

private:
    void announceSwitch(
        const ProviderAccountStore &store, const ProviderAccount &account, const std::optional<QString> &pendingPrompt);

    Session &m_session;
    ComposerController &m_composer;
    std::function<ProviderAccountStore *()> m_store;
};
