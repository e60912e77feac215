#pragma once

#include "model/raw_enum.h"

// How the agent's tool permissions are handled for a run; the runners map it onto their CLIs'
// own permission settings. No JSON form.
enum class ToolPermissionMode {
    Ask, // the CLI's default mode, which asks before acting
    Auto, // the CLI's automatic mode, or its accept-edits mode where it has no automatic mode
    FullAccess, // permission checks are skipped
    Plan, // the CLI's plan mode
};

template <> struct RawEnumTraits<ToolPermissionMode> {
    static constexpr std::array<std::pair<ToolPermissionMode, QStringView>, 4> values{ {
        { ToolPermissionMode::Ask, u"ask" },
        { ToolPermissionMode::Auto, u"auto" },
        { ToolPermissionMode::FullAccess, u"fullAccess" },
        { ToolPermissionMode::Plan, u"plan" },
    } };
};

// In these modes the agent asks the user before it acts: the Claude runner routes the CLI's
// permission prompts to the application, and tells the agent to ask where it cannot.
inline bool needsApprovalBridge(ToolPermissionMode mode)
{
    return mode == ToolPermissionMode::Ask || mode == ToolPermissionMode::Auto;
}

// In these modes the Claude runner starts the CLI with the application's permission bridge as its
// permission prompt tool: the approving modes, and plan mode, where the CLI in print mode offers
// its plan tools (leaving plan mode with the plan, asking the user) only with such a tool.
inline bool usesPermissionBridge(ToolPermissionMode mode)
{
    return needsApprovalBridge(mode) || mode == ToolPermissionMode::Plan;
}
