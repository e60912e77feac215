#pragma once

#include "model/agent_run_record.h"
#include "model/chat_execution_mode.h"
#include "model/claude_effort.h"
#include "model/raw_enum.h"
#include "model/shared_value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// One entry of a thread's transcript: a user prompt, an assistant answer, a system or progress
// line, a tool call, a permission prompt, a tool result, an inline agent-run card or a
// background task's notice. Identified by `id` within its thread. Messages are rebuilt from the
// agents' transcripts each time and have no JSON form; an update replaces a message with a new
// value that keeps its id.
struct ChatMessage {
    enum class Role {
        User,
        Assistant,
        System,
        Progress, // a status line of the agent, such as a hook or tool progress record
    };

    // A skill the user chose for the message. Identified by `id`.
    struct SelectedSkill {
        QString id;
        QString slug; // the skill's folder name
        QString displayName; // the label of the skill chip

        bool operator==(const SelectedSkill &) const = default;
    };

    // The notice of a background task or subagent that finished. The counters keep the text the
    // notification carried.
    struct TaskNotificationInfo {
        QString taskID;
        QString status; // lower case: completed, failed, ...
        QString summary;
        QString result;
        std::optional<QString> totalTokens;
        std::optional<QString> toolUses;
        std::optional<QString> durationMs;

        bool operator==(const TaskNotificationInfo &) const = default;

        // The agent's name from a summary of the form `Agent "name" completed`; "Sub-agent" when
        // that leaves nothing.
        QString agentDisplayName() const;
        // "59s" or "2m 5s"; absent when durationMs is not a number or out of range.
        std::optional<QString> durationText() const;
    };

    // How the message is shown, with its payload.
    struct Plain {
        bool operator==(const Plain &) const = default;
    };
    struct ToolCall {
        QString toolName; // as the agent named it
        QString command; // its command or argument text
        bool operator==(const ToolCall &) const = default;
    };
    struct PermissionRequest {
        QString command; // what the agent asks to run
        std::optional<QString> requestID; // the pending permission request, when there is one
        bool resolved = false;
        bool operator==(const PermissionRequest &) const = default;
    };
    struct ToolResult {
        QString summary; // one line
        bool operator==(const ToolResult &) const = default;
    };
    // The inline card of one run. The record is shared between copies of the message, so copying
    // and comparing message lists stays cheap while a run streams.
    struct AgentRun {
        SharedValue<AgentRunRecord> record;
        bool operator==(const AgentRun &) const = default;
    };
    struct TaskNotification {
        TaskNotificationInfo info;
        bool operator==(const TaskNotification &) const = default;
    };
    using DisplayKind = std::variant<Plain, ToolCall, PermissionRequest, ToolResult, AgentRun, TaskNotification>;

    QString id;
    Role role = Role::Assistant;
    QString text; // markdown for assistant messages
    std::optional<QDateTime> timestamp; // absent when the source carried no time
    DisplayKind displayKind = Plain{};
    // For assistant messages read from a Claude Code transcript: the API message they came from
    // (several records of one API message share it).
    std::optional<QString> sourceAssistantMessageID;
    QStringList attachmentPaths; // absolute paths, in order
    QList<SelectedSkill> selectedSkills;
    std::optional<ClaudeEffort> reasoningEffort;
    std::optional<QString> modelLabel;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
    bool isInterimNarration = false; // assistant text between tool calls rather than the answer

    bool operator==(const ChatMessage &) const = default;

    // The run record of an agent-run message; null for the other kinds.
    const AgentRunRecord *agentRun() const
    {
        const auto *run = std::get_if<AgentRun>(&displayKind);
        return run ? &run->record.get() : nullptr;
    }
};

template <> struct RawEnumTraits<ChatMessage::Role> {
    static constexpr std::array<std::pair<ChatMessage::Role, QStringView>, 4> values{ {
        { ChatMessage::Role::User, u"user" },
        { ChatMessage::Role::Assistant, u"assistant" },
        { ChatMessage::Role::System, u"system" },
        { ChatMessage::Role::Progress, u"progress" },
    } };
};

size_t qHash(const ChatMessage::SelectedSkill &skill, size_t seed = 0);
size_t qHash(const ChatMessage::TaskNotificationInfo &info, size_t seed = 0);
size_t qHash(const ChatMessage::Plain &kind, size_t seed = 0);
size_t qHash(const ChatMessage::ToolCall &kind, size_t seed = 0);
size_t qHash(const ChatMessage::PermissionRequest &kind, size_t seed = 0);
size_t qHash(const ChatMessage::ToolResult &kind, size_t seed = 0);
size_t qHash(const ChatMessage::AgentRun &kind, size_t seed = 0);
size_t qHash(const ChatMessage::TaskNotification &kind, size_t seed = 0);
size_t qHash(const ChatMessage &message, size_t seed = 0);
