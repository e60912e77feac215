#pragma once

#include "agents/claude/detail/permission_bridge_exchange.h"
#include "json/claude/claude_tool_activity.h"
#include "runs/tool_input_values.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The texts the permission bridge makes from a tool call: the request's one-line command and the
// decision handed back to `claude`. An absent tool input is QJsonValue::Undefined.
namespace PermissionPromptBridge {

// The first non-empty text in a tool input (the lookup the app's edit previews use too).
using ToolInputValues::firstNonEmptyString;

// Compact JSON text with sorted keys of an object or array; none for anything else.
std::optional<QString> sortedCompactJSON(const QJsonValue &value);

// The compact JSON of an object or array input, cut to 160 characters (157 and "...").
std::optional<QString> compactJSONPreview(const QJsonValue &toolInput);

// The one-line command: a shell command alone, else the tool name with a path, an address or a
// JSON preview of the input, else the tool name alone.
QString permissionRequestCommandSummary(const QString &toolName, const QJsonValue &toolInput);

// The message a denial hands back; `claude` passes it on as the refused call's tool result.
inline constexpr QLatin1StringView denialMessage = ClaudeRecords::permissionDenialMessage;

// Whether an error result of a tool is the refusal of the call by a permission check.
using ClaudeRecords::isPermissionRefusalText;

// The JSON text `claude` expects back from a permission-prompt tool.
QString permissionDecisionText(NativePermissionBridgeDecisionBehavior behavior, const QJsonValue &toolInput);

// The decision for a tool whose call the conversation itself answers, not an approval: a question
// to the user, or leaving plan mode with the plan. The window shows the question, or the plan with
// "Implement this plan?", from the run's stream, and the user's answer is their next message; so
// the call is declined at once, telling the agent to end its turn. None for any other tool.
std::optional<QString> conversationToolDecisionText(const QString &toolName);

} // namespace PermissionPromptBridge
