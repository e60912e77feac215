#pragma once

#include "accounts/account_provider.h"

#include <QString>

// The status lines of a switch the store made because a run stopped at a usage limit.
namespace AccountSwitchAnnouncement {

// "Claude limit reached — switched to <label>" ("Codex …" for a Codex account).
QString limitReachedStatus(AccountProvider provider, const QString &label);
// After the run's message went back into the empty composer:
// "Switched to <label> — your message is ready to send again".
QString messageRestoredStatus(const QString &label);

} // namespace AccountSwitchAnnouncement
