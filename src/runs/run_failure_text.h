#pragma once

#include <QString>

#include <optional>

// What the error text of a run that ended says, for deciding how the run ends: a run stopped for
// want of a permission becomes a permission request the user can approve; a plan-mode run whose
// error is the plan-exit prompt ends as completed.
namespace RunFailureText {

// Whether the text (lower-cased, nothing else normalised) contains one of the phrases in which an
// agent says it needs the user's approval or was kept outside its allowed folders. The system's own
// "Permission denied" (a tool's output quoting a refused file) is not such a phrase.
bool mentionsApprovalNeeded(const QString &text);

// The command of the first line that begins, after trimming and in any letter case, with
// "command:"; the rest of the line stripped of backticks, quotes and white space at both ends.
// Lines left empty by that are passed over; absent when no line gives a command.
std::optional<QString> approvalCommandLine(const QString &text);

// Whether the text names the plan-mode exit: "exit plan mode?" or "exitplanmode", any letter case.
bool isExitPlanModeToolName(const QString &text);

} // namespace RunFailureText
