#pragma once

#include "model/agent_approval_request.h"
#include "model/chat_execution_mode.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

// Where a pending permission request came from: a retry of a run in the older prompt mode, the
// permission bridge of a run (with the bridge session that raised it), or a Codex approval.
struct PendingPermissionRequestKind {
    // What is needed to send the prompt again in its session once the user allows it.
    struct LegacyRetry {
        QString prompt;
        std::optional<QString> sessionID;
        std::optional<QString> projectPath;
        // No member initializer (GCC then cannot default-construct the variant inside this
        // class); a value-initialized retry is in standard mode.
        ChatExecutionMode executionMode;
        bool operator==(const LegacyRetry &) const = default;
    };
    struct NativeBridge {
        QString bridgeSessionID;
        bool operator==(const NativeBridge &) const = default;
    };
    // Answered on the app-server connection of the run under the approval's own id.
    struct CodexApproval {
        QUuid runID;
        AgentApprovalRequest::RequestID approvalRequestID;
        std::optional<QString> itemID; // the command or file change it asks about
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
