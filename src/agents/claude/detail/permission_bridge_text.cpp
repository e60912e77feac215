#include "agents/claude/detail/permission_bridge_text.h"

#include "json/claude/claude_tool_activity.h"
#include "model/visible_characters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype previewLimit = 160;

} // namespace

namespace PermissionPromptBridge {

std::optional<QString> sortedCompactJSON(const QJsonValue &value)
{
    // QJsonObject keeps its keys sorted, so compact output is the sorted form.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return std::nullopt;
}

std::optional<QString> compactJSONPreview(const QJsonValue &toolInput)
{
    const std::optional<QString> json = sortedCompactJSON(toolInput);
    if (!json)
        return std::nullopt;
    const QString trimmed = json->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (VisibleCharacters::count(trimmed) <= previewLimit)
        return trimmed;
    return VisibleCharacters::prefix(trimmed, previewLimit - 3) + u"..."_s;
}

QString permissionRequestCommandSummary(const QString &toolName, const QJsonValue &toolInput)
{
    if (auto command = firstNonEmptyString(toolInput, { u"command"_s, u"cmd"_s, u"bash_command"_s }))
        return *command;
    if (auto path = firstNonEmptyString(toolInput, { u"path"_s, u"file_path"_s, u"filePath"_s, u"filepath"_s }))
        return toolName + u' ' + *path;
    if (auto url = firstNonEmptyString(toolInput, { u"url"_s }))
        return toolName + u' ' + *url;
    if (auto preview = compactJSONPreview(toolInput))
        return toolName + u' ' + *preview;
    return toolName;
}

QString permissionDecisionText(NativePermissionBridgeDecisionBehavior behavior, const QJsonValue &toolInput)
{
    QJsonObject decision{ { u"behavior"_s, toString(behavior) } };
    switch (behavior) {
    case NativePermissionBridgeDecisionBehavior::deny:
        decision.insert(u"message"_s, denialMessage);
        break;
    case NativePermissionBridgeDecisionBehavior::allow:
        if (toolInput.isObject() || toolInput.isArray())
            decision.insert(u"updatedInput"_s, toolInput);
        break;
    }
    return QString::fromUtf8(QJsonDocument(decision).toJson(QJsonDocument::Compact));
}

std::optional<QString> conversationToolDecisionText(const QString &toolName)
{
    QString message;
    if (ClaudeRecords::isQuestionToolName(toolName))
        message = u"The user sees these questions in Corvane and answers them in their next message. End your "
                  u"turn now and wait for that answer."_s;
    else if (ClaudeRecords::isExitPlanModeToolName(toolName))
        message = u"The user sees the plan in Corvane and decides in their next message whether to implement it. "
                  u"Stay in plan mode, make no changes and end your turn now."_s;
    else
        return std::nullopt;
    const QJsonObject decision{ { u"behavior"_s, toString(NativePermissionBridgeDecisionBehavior::deny) },
        { u"message"_s, message } };
    return QString::fromUtf8(QJsonDocument(decision).toJson(QJsonDocument::Compact));
}

} // namespace PermissionPromptBridge
