#pragma once

// The accounts section's faces as the accounts' views name them: the section with its two decks,
// a deck's cards, the switch toast, the re-authentication sheet's challenge and the CLI update
// cards' face, all made in C++ by the window (src/viewmodel/accounts/).

#include "viewmodel/accounts/account_card_model.h"
#include "viewmodel/accounts/cli_tool_update_view_model.h"
#include "viewmodel/accounts/provider_accounts_view_model.h"
#include "viewmodel/accounts/provider_auth_challenge_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct ProviderAccountsViewModelForeign {
    Q_GADGET
    QML_FOREIGN(ProviderAccountsViewModel)
    QML_NAMED_ELEMENT(ProviderAccountsViewModel)
    QML_UNCREATABLE("Provided by the window")
};

struct ProviderAccountDeckViewModelForeign {
    Q_GADGET
    QML_FOREIGN(ProviderAccountDeckViewModel)
    QML_NAMED_ELEMENT(ProviderAccountDeckViewModel)
    QML_UNCREATABLE("Provided by ProviderAccountsViewModel")
};

struct AccountCardModelForeign {
    Q_GADGET
    QML_FOREIGN(AccountCardModel)
    QML_NAMED_ELEMENT(AccountCardModel)
    QML_UNCREATABLE("Provided by ProviderAccountDeckViewModel")
};

struct AccountSwitchToastStateForeign {
    Q_GADGET
    QML_FOREIGN(AccountSwitchToastState)
    QML_NAMED_ELEMENT(AccountSwitchToastState)
    QML_UNCREATABLE("Provided by ProviderAccountsViewModel")
};

struct ProviderAuthChallengeViewModelForeign {
    Q_GADGET
    QML_FOREIGN(ProviderAuthChallengeViewModel)
    QML_NAMED_ELEMENT(ProviderAuthChallengeViewModel)
    QML_UNCREATABLE("Provided by the window")
};

struct CLIToolUpdateViewModelForeign {
    Q_GADGET
    QML_FOREIGN(CLIToolUpdateViewModel)
    QML_NAMED_ELEMENT(CLIToolUpdateViewModel)
    QML_UNCREATABLE("Provided by the window")
};
