#pragma once

#include "model/ai_provider.h"
#include "model/raw_enum.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

// The agent CLIs that keep accounts, in the order the account views list them. Stored as its raw
// string.
enum class AccountProvider {
    Claude,
    Codex,
};

template <> struct RawEnumTraits<AccountProvider> {
    static constexpr std::array<std::pair<AccountProvider, QStringView>, 2> values{ {
        { AccountProvider::Claude, u"claude" },
        { AccountProvider::Codex, u"codex" },
    } };
};

inline size_t qHash(AccountProvider provider, size_t seed = 0)
{
    return qHash(static_cast<int>(provider), seed);
}

// "Claude" or "Codex".
QString accountProviderDisplayName(AccountProvider provider);

// The account provider of a chat route: Claude and Codex have accounts, the Kimi routes none.
std::optional<AccountProvider> accountProviderFor(AIProvider provider);

// The id of the provider's primary account: its raw value followed by "-primary".
QString primaryAccountID(AccountProvider provider);
