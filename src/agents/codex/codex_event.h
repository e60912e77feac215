#pragma once

#include "agents/claude/streaming_event.h"
#include "model/agent_approval_request.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace CodexCLIService {

// What a Codex app-server run reports, derived from the server's notifications and requests.
// Item types and member names are accepted in camelCase and in snake_case.
struct CodexEvent {
    // The thread the turn runs in, once its id is known (or changed).
    struct Session {
        QString threadID;
        bool operator==(const Session &) const = default;
    };
    struct ApprovalRequest {
        AgentApprovalRequest request;
        bool operator==(const ApprovalRequest &) const = default;
    };
    // An agent message begins; its phase decides where its deltas go.
    struct AgentMessageStarted {
        QString itemID;
        std::optional<QString> phase;
        bool operator==(const AgentMessageStarted &) const = default;
    };
    struct AgentMessageDelta {
        QString itemID;
        QString delta;
        bool operator==(const AgentMessageDelta &) const = default;
    };
    struct AgentMessage {
        QString text;
        std::optional<QString> phase;
        bool operator==(const AgentMessage &) const = default;
    };
    // A command item: started (it may still wait for approval), then ended, with its output, or
    // declined by the user. The item id ties the two together.
    struct CommandStarted {
        QString command;
        QString itemID{};
        bool operator==(const CommandStarted &) const = default;
    };
    struct CommandOutput {
        QString output;
        QString itemID{};
        QString command{};
        bool declined = false;
        bool operator==(const CommandOutput &) const = default;
    };
    struct Reasoning {
        QString text;
        bool operator==(const Reasoning &) const = default;
    };
    struct ReasoningDelta {
        QString text;
        bool operator==(const ReasoningDelta &) const = default;
    };
    // A file change begins; the paths as the server names them (relative ones to the project).
    struct FileChangeBegan {
        QStringList paths;
        bool operator==(const FileChangeBegan &) const = default;
    };
    // A finished tool call or web search (Tool), or what a subagent did (Subagent).
    struct Milestone {
        ClaudeCLIService::MilestoneKind kind;
        QString summary;
        bool operator==(const Milestone &) const = default;
    };
    struct RunError {
        QString text;
        bool operator==(const RunError &) const = default;
    };
    struct Usage {
        bool operator==(const Usage &) const = default;
    };
    struct Ignored {
        bool operator==(const Ignored &) const = default;
    };

    using Value = std::variant<Session, ApprovalRequest, AgentMessageStarted, AgentMessageDelta, AgentMessage,
        CommandStarted, CommandOutput, Reasoning, ReasoningDelta, FileChangeBegan, Milestone, RunError, Usage, Ignored>;
    Value value;

    bool operator==(const CodexEvent &) const = default;
    template <typename Case> const Case *as() const { return std::get_if<Case>(&value); }
    bool isIgnored() const { return std::holds_alternative<Ignored>(value); }
};

using CodexEventHandler = std::function<void(const CodexEvent &event)>;

// Which thread is the run's own, and the nicknames of the other threads (subagents that Codex
// starts as collaborators), by thread id.
struct ThreadRoutingState {
    std::optional<QString> mainThreadID;
    QHash<QString, QString> nicknames;
};

// The event of a notification of the run's own thread; Ignored for everything the run does not show.
CodexEvent mapNotification(const QString &method, const QJsonObject &params);

// The thread a notification belongs to: params.thread.id for "thread/started", else params.threadId
// (or thread_id).
std::optional<QString> notificationThreadID(const QString &method, const QJsonObject &params);

// Whether a notification is the run's own: with no thread id only an "error" is; with one, exactly
// when it is the known main thread.
bool isMainThreadNotification(
    const QString &method, const QJsonObject &params, const std::optional<QString> &mainThreadID);

// One line about what another thread did ("Subagent <nickname>: <detail>"), or nothing for what is
// not worth a line. Records the nickname a "thread/started" gives.
std::optional<QString> subagentSummary(const QString &method, const QJsonObject &params, ThreadRoutingState &routing);

// The trimmed, non-empty paths of a file-change item: those of its changes, else its path or file.
QStringList changedPaths(const QJsonObject &item);

// The text of a reasoning item: its text, else its summary, else its content, as lines.
QString reasoningText(const QJsonObject &item);

} // namespace CodexCLIService
