#include "accounts/account_provider.h"

using namespace Qt::StringLiterals;

QString accountProviderDisplayName(AccountProvider provider)
{
    switch (provider) {
    case AccountProvider::Claude:
        return u"Claude"_s;
    case AccountProvider::Codex:
        return u"Codex"_s;
    }
    return {};
}

std::optional<AccountProvider> accountProviderFor(AIProvider provider)
{
    switch (provider) {
    case AIProvider::Claude:
        return AccountProvider::Claude;
    case AIProvider::Codex:
        return AccountProvider::Codex;
    case AIProvider::Kimi:
    case AIProvider::KimiModal:
        return std::nullopt;
    }
    return std::nullopt;
}

QString primaryAccountID(AccountProvider provider)
{
    return rawValue(provider) + u"-primary"_s;
}
