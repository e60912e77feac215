#pragma once

#include "json/claude/claude_tool_use.h"

#include <QString>

#include <optional>

// The one-line phrases the application makes of a Claude tool call, side by side: the live phrase
// the run timeline shows while a stream runs, and the phrase a run's log gets when the run is read
// back from a transcript. They differ on purpose: live, a command is reported as it waits, runs and
// finishes, and computer-use actions are narrated; read back, the phrase names the command or the file. All pure.
namespace ClaudeRecords {

// The tool name lower-cased with everything but letters and digits removed ("AskUserQuestion",
// "ask_user_question" and "ask-user-question" all give "askuserquestion").
QString normalizedToolName(const QString &name);
bool isQuestionToolName(const QString &toolName);
bool isExitPlanModeToolName(const QString &toolName);
// True when the trimmed, lower-cased name contains "edit", "write", "patch" or "apply" (so a to-do
// tool named TodoWrite counts too).
bool isEditToolName(const QString &toolName);

// Live: a short activity phrase for the run timeline ("Reading main.cpp", "Running", ...); nothing
// for to-do, question and plan tools and for tools it knows nothing to say about.
std::optional<QString> toolUseSummary(const StreamToolUse &toolUse);
// The trimmed command of a shell tool call, when its live phrase is a command's progress line (a
// to-do, question, plan or computer-use call has none).
std::optional<QString> shellCommandOf(const StreamToolUse &toolUse);

// Where a shell command of a live run stands.
enum class CommandProgress {
    AwaitingApproval, // asked for, the user not yet asked or not yet answered
    Running, // asked for in a run that needs no approval
    Finished, // its result arrived
    FinishedAfterApproval, // its result arrived after the user allowed it
    Denied, // refused: it never ran
};
// "Waiting for approval: <command>", "Running <command>", "Background terminal finished with
// <command>", "Allowed and ran: <command>" or "Permission denied: <command>", the command cut as
// truncatedCommandText does.
QString commandProgressLine(CommandProgress progress, const QString &command);

// The phrase of a computer-use action; never includes text the agent typed.
std::optional<QString> computerUseActionSummary(const StreamToolUse &toolUse);
// A value on one line, cut to 43 characters and "..." when it has 47 or more.
std::optional<QString> shortActionText(const std::optional<QString> &text);
// The trimmed command, cut to 117 characters and "..." when longer than 120.
QString truncatedCommandText(const QString &command);

// The message this application's permission check hands back for a call it denies; `claude` passes
// it on as the refused call's tool result.
inline constexpr QLatin1StringView permissionDenialMessage{ "Permission denied in Corvane." };

// Whether the text of a tool result that reports an error is the refusal of the call by a
// permission check (this application's denial or the CLI's own), not the output of a tool that ran.
bool isPermissionRefusalText(const QString &text);

// Read back: "Reading x", "Searching y", "Editing z" or "Running ..."; absent when there is
// nothing to say.
std::optional<QString> toolActivityLine(const ParsedToolUse &toolUse);
// The file a tool call is about: the last component of the path when there is one, else of the
// last word of the command that names something (quotes stripped, options skipped).
std::optional<QString> activityFileName(const std::optional<QString> &path, const QString &command);
// The first argument of a search command that is not an option ("rg -n parse_args src" gives
// parse_args).
std::optional<QString> searchArgument(const QString &command);
// The command, else the tool name with its path, else the tool name, else "command".
QString toolRunDescription(const ParsedToolUse &toolUse);

} // namespace ClaudeRecords
