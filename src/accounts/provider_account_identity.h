#pragma once

#include <QString>

#include <optional>

// Who an account is signed in as, read from the agent CLI's own files.
struct ProviderAccountIdentity {
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> organization;
    std::optional<QString> plan;

    bool operator==(const ProviderAccountIdentity &) const = default;
};
