#include "accounts/account_switch_announcement.h"

using namespace Qt::StringLiterals;

namespace AccountSwitchAnnouncement {

QString limitReachedStatus(AccountProvider provider, const QString &label)
{
    return (provider == AccountProvider::Codex ? u"Codex"_s : u"Claude"_s) + u" limit reached — switched to "_s + label;
}

QString messageRestoredStatus(const QString &label)
{
    return u"Switched to "_s + label + u" — your message is ready to send again"_s;
}

} // namespace AccountSwitchAnnouncement
