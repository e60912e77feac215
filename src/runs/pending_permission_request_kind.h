#pragma once

#include <QString>

#include <optional>
#include <variant>

// Where a pending permission request came from: a retry of a run in the older prompt mode, the
// permission bridge of a run (with the bridge session that raised it), or a Codex approval.
struct PendingPermissionRequestKind {
    struct LegacyRetry {
        bool operator==(const LegacyRetry &) const = default;
    };
    struct NativeBridge {
        QString bridgeSessionID;
        bool operator==(const NativeBridge &) const = default;
    };
    struct CodexApproval {
        bool operator==(const CodexApproval &) const = default;
    };

    std::variant<LegacyRetry, NativeBridge, CodexApproval> value;
    bool operator==(const PendingPermissionRequestKind &) const = default;

    // The bridge session of a request from the permission bridge; none for the other kinds.
    std::optional<QString> bridgeSessionID() const
    {
        if (const auto *bridge = std::get_if<NativeBridge>(&value))
            return bridge->bridgeSessionID;
        return std::nullopt;
    }
};
