#pragma once

#include "model/agent_run_record.h"
#include "model/plan_requests.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

// A tool call as the two Claude readers keep it: the stream parser reads more of the input (the
// run timeline narrates computer-use actions and shows to-dos and plan questions), the transcript
// reader only what the run log and the edit extraction need.
namespace ClaudeRecords {

// The name runs give the application's computer-use MCP server; the CLI names that server's tools
// "mcp__corvane_computer_use_local__<tool>".
inline constexpr QLatin1StringView computerUseServerName("corvane_computer_use_local");

// One tool use found in a stream-json line, reduced to the input values the application shows.
struct StreamToolUse {
    QString id;
    QString name; // as written
    std::optional<QString> command;
    std::optional<QString> path;
    std::optional<QString> query; // search query or pattern
    std::optional<QString> app; // the application a computer-use action targets
    std::optional<QString> value; // a value, text, URL or address an action uses
    std::optional<QString> key;
    std::optional<QString> direction;
    std::optional<QString> action;
    std::optional<QList<AgentTodoItem>> todos;
    std::optional<PlanUserInputRequest> planUserInputRequest;
    std::optional<PlanExitModeRequest> planExitModeRequest;

    bool operator==(const StreamToolUse &) const = default;
};

// One tool call of a transcript's assistant record.
struct ParsedToolUse {
    QString id; // pairs the call with its result; a random id when the record gives none
    QString name;
    QString command; // the input's command, trimmed; empty when there is none
    std::optional<QString> path; // the first file path found in the input

    bool operator==(const ParsedToolUse &) const = default;
};

} // namespace ClaudeRecords
