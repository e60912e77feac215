#include "agents/claude/streaming_event.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

namespace {

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

QJsonArray editPayload(const StreamFileEdit &edit)
{
    return { edit.path, edit.additions, edit.deletions, optionalText(edit.createdContent) };
}

QJsonArray payload(const StreamingEvent::Value &value)
{
    using E = StreamingEvent;
    return std::visit(
        [](const auto &event) -> QJsonArray {
            using T = std::decay_t<decltype(event)>;
            if constexpr (
                std::is_same_v<T,
                    E::Command> || std::is_same_v<T, E::Reasoning> || std::is_same_v<T, E::ReasoningDelta> || std::is_same_v<T, E::AssistantDelta> || std::is_same_v<T, E::AssistantSnapshot> || std::is_same_v<T, E::ResultText>)
                return { event.text };
            else if constexpr (std::is_same_v<T, E::StdoutLine> || std::is_same_v<T, E::StderrLine>)
                return { event.line };
            else if constexpr (std::is_same_v<T, E::JsonEvent>) {
                QJsonArray parts{ event.type(), event.summary };
                if (event.discardedText)
                    parts.append(*event.discardedText);
                return parts;
            } else if constexpr (std::is_same_v<T, E::FileEditSnapshot>)
                return { event.path, event.exists, optionalText(event.content), event.tooLarge };
            else if constexpr (std::is_same_v<T, E::FileEdited> || std::is_same_v<T, E::SubagentFileEdited>)
                return editPayload(event.edit);
            else if constexpr (std::is_same_v<T, E::TurnBoundary>)
                return { optionalText(event.summary) };
            else if constexpr (std::is_same_v<T, E::TodoSnapshot>) {
                QJsonArray todos;
                for (const AgentTodoItem &item : event.todos)
                    todos.append(item.toJson());
                return { todos };
            } else if constexpr (std::is_same_v<T, E::PlanUserInput>) {
                QJsonArray questions;
                for (const PlanUserQuestion &question : event.request.questions) {
                    QJsonArray options;
                    for (const PlanUserQuestionOption &option : question.options)
                        options.append(QJsonArray{ option.label, option.description });
                    questions.append(QJsonArray{ question.header, question.question, options, question.multiSelect });
                }
                return { event.request.toolUseID, questions };
            } else if constexpr (std::is_same_v<T, E::PlanExitMode>)
                return { event.request.toolUseID, event.request.summary, event.request.plan,
                    optionalText(event.request.planFilePath) };
            else if constexpr (std::is_same_v<T, E::ApprovalRequest>)
                return { event.request.summary };
            else if constexpr (std::is_same_v<T, E::SessionID> || std::is_same_v<T, E::AssistantMessageID>)
                return { event.id };
            else if constexpr (std::is_same_v<T, E::PermissionBridgeModeChanged>)
                return { rawValue(event.mode) };
            else if constexpr (std::is_same_v<T, E::Completed>)
                return { event.exitStatus };
            else
                return { event.reason };
        },
        value);
}

} // namespace

QString rawValue(MilestoneKind kind)
{
    switch (kind) {
    case MilestoneKind::Raw:
        return {};
    case MilestoneKind::Tool:
        return u"tool"_s;
    case MilestoneKind::File:
        return u"file"_s;
    case MilestoneKind::ApiRetry:
        return u"api_retry"_s;
    case MilestoneKind::Subagent:
        return u"subagent"_s;
    case MilestoneKind::SessionReset:
        return u"session_reset"_s;
    }
    return {};
}

QString rawValue(PermissionBridgeMode mode)
{
    switch (mode) {
    case PermissionBridgeMode::NativeMCP:
        return u"nativeMCP"_s;
    case PermissionBridgeMode::LegacyPrompt:
        return u"legacyPrompt"_s;
    }
    return {};
}

QString StreamingEvent::name() const
{
    static const std::array<QLatin1StringView, std::variant_size_v<Value>> names{
        "command"_L1,
        "stdoutLine"_L1,
        "stderrLine"_L1,
        "jsonEvent"_L1,
        "fileEditSnapshot"_L1,
        "fileEdited"_L1,
        "subagentFileEdited"_L1,
        "turnBoundary"_L1,
        "reasoning"_L1,
        "reasoningDelta"_L1,
        "assistantDelta"_L1,
        "assistantSnapshot"_L1,
        "todoSnapshot"_L1,
        "planUserInputRequest"_L1,
        "planExitModeRequest"_L1,
        "approvalRequest"_L1,
        "sessionID"_L1,
        "assistantMessageID"_L1,
        "resultText"_L1,
        "permissionBridgeModeChanged"_L1,
        "completed"_L1,
        "failed"_L1,
    };
    return names.at(value.index());
}

QString StreamingEvent::debugText() const
{
    QJsonArray line{ name() };
    for (const QJsonValue &part : payload(value))
        line.append(part);
    return QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

} // namespace ClaudeCLIService
