#pragma once

#include "accounts/account_provider.h"

#include <QString>
#include <QUuid>

// One change of a provider's active account, shown to the user as a toast.
struct AccountSwitchEvent {
    enum class Reason {
        Manual, // the user chose the account
        LimitReached, // the previous account ran out of its usage allowance
    };

    QUuid id; // new for every event; the event is identified by it
    AccountProvider provider = AccountProvider::Claude;
    QString fromLabel;
    QString toLabel;
    Reason reason = Reason::Manual;

    bool operator==(const AccountSwitchEvent &) const = default;
};
