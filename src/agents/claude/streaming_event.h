#pragma once

#include "agents/claude/detail/stream_json_fields.h"
#include "model/agent_approval_request.h"
#include "model/agent_run_record.h"
#include "model/plan_requests.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace ClaudeCLIService {

// How a run's permission prompts reach the application: through the permission-bridge MCP server,
// or (when the CLI cannot use it) through the appended system prompt.
enum class PermissionBridgeMode { NativeMCP, LegacyPrompt };
QString rawValue(PermissionBridgeMode mode);

// What a milestone (StreamingEvent::JsonEvent) reports: the kinds the application names itself,
// or Raw for a stream-json line's own type.
enum class MilestoneKind { Raw, Tool, File, ApiRetry, Subagent, SessionReset };
// "tool", "file", "api_retry", "subagent", "session_reset"; empty for Raw.
QString rawValue(MilestoneKind kind);

// Every event through which a Claude run reaches the rest of the application, in declaration
// order. The stream parser produces most of them; the streaming run adds the invocation, the
// bridge mode and the final outcome.
struct StreamingEvent {
    // The CLI invocation of an attempt, or the command of a tool use.
    struct Command {
        QString text;
    };
    // A standard-output line that is not a JSON object, or a line of a text-mode attempt.
    struct StdoutLine {
        QString line;
    };
    struct StderrLine {
        QString line;
    };
    // A one-line milestone: a tool phrase, a file being edited, an API retry, a subagent's or
    // background work's notice, a session reset, or a stream-json line's own type (rawType) with
    // its summary.
    struct JsonEvent {
        MilestoneKind kind = MilestoneKind::Raw;
        QString summary;
        QString rawType{}; // for MilestoneKind::Raw
        // For an API retry that broke off a message the CLI had begun to stream: the assistant text
        // its deltas gave since that message started. The retry streams the message again, so this
        // text is void and comes off the end of what the deltas built.
        std::optional<QString> discardedText{};
        // For a tool's progress line: the tool use it is about. A later line of the same tool use
        // takes its place (a command waiting for approval, then finished or denied).
        std::optional<QString> toolUseID{};
        // For a command's progress line: the whole command, which the line may cut short.
        std::optional<QString> command{};

        // The raw type, or the kind's raw value.
        QString type() const { return kind == MilestoneKind::Raw ? rawType : rawValue(kind); }
    };
    // A file's content before the run first edits it, for undo.
    struct FileEditSnapshot {
        // Larger files get no copy.
        static constexpr qint64 byteLimit = 4 * 1024 * 1024;
        QString path;
        bool exists = false;
        std::optional<QString> content;
        // The file was too large to keep a copy of; content is absent.
        bool tooLarge = false;
    };
    // A file the top-level agent edited.
    struct FileEdited {
        StreamFileEdit edit;
    };
    struct SubagentFileEdited {
        StreamFileEdit edit;
    };
    // The top-level turn ended while background work still runs, or background work finished and
    // the CLI starts a new turn; the summary says which.
    struct TurnBoundary {
        std::optional<QString> summary;
    };
    // Reasoning delivered whole.
    struct Reasoning {
        QString text;
    };
    // Pieces of streamed text, white space kept.
    struct ReasoningDelta {
        QString text;
    };
    struct AssistantDelta {
        QString text;
        // The first piece of a text block: the answer's earlier blocks end before it.
        bool startsTextBlock = false;
    };
    // The full text of an assistant message; replaces what its deltas built.
    struct AssistantSnapshot {
        QString text;
    };
    struct TodoSnapshot {
        QList<AgentTodoItem> todos;
    };
    struct PlanUserInput {
        PlanUserInputRequest request;
    };
    struct PlanExitMode {
        PlanExitModeRequest request;
    };
    struct ApprovalRequest {
        AgentApprovalRequest request;
    };
    // Sent when first seen or changed.
    struct SessionID {
        QString id;
    };
    struct AssistantMessageID {
        QString id;
    };
    struct ResultText {
        QString text;
    };
    struct PermissionBridgeModeChanged {
        PermissionBridgeMode mode;
    };
    struct Completed {
        qint32 exitStatus = 0;
    };
    // The reason is shown to the user.
    struct Failed {
        QString reason;
    };

    using Value = std::variant<Command, StdoutLine, StderrLine, JsonEvent, FileEditSnapshot, FileEdited,
        SubagentFileEdited, TurnBoundary, Reasoning, ReasoningDelta, AssistantDelta, AssistantSnapshot, TodoSnapshot,
        PlanUserInput, PlanExitMode, ApprovalRequest, SessionID, AssistantMessageID, ResultText,
        PermissionBridgeModeChanged, Completed, Failed>;
    Value value;

    template <typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    // The case name ("assistantDelta", "turnBoundary", ...).
    QString name() const;
    // One line of compact JSON: the case name, then the payload (["jsonEvent","tool","Reading a.txt"]).
    // For logs and for comparing event sequences in tests.
    QString debugText() const;
};

} // namespace ClaudeCLIService
