#pragma once

#include "model/plan_requests.h"
#include "model/tool_permission_mode.h"
#include "skills/skill_library_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The texts a run hands to an agent besides the user's words: the prompt of a message with its
// selected skills and attached files, the relay of a message to a subagent, the appended system
// prompt, the answer to a plan-mode clarification question and the key of a question set. The
// agents keep these texts in their transcripts, and the transcript readers take them apart with
// the same literals (model/prompt_literals.h). Pure apart from reading SKILL.md files; any thread.
namespace RunPrompt {

// "Skill: <name>\nSource: <label>\nPath: <folder, else SKILL.md>\nInstructions:\n<SKILL.md>", the
// instructions trimmed and cut to 12000 characters (with a note saying so). None when the skill
// has no SKILL.md or it cannot be read as UTF-8 or is blank.
std::optional<QString> skillInstructionBlock(const SkillLibraryItem &skill);

// The user's text, then the attached paths one per line under "Attached files:". When a selected
// skill has instructions, the whole is put after a preamble naming every selected skill and the
// skills' blocks, under "User request:".
QString composeUserPrompt(
    const QString &text, const QStringList &attachmentPaths, const QList<SkillLibraryItem> &skills);

// The block that asks the main agent to pass the message on to its subagent `agentID` (both
// trimmed inside); the message unchanged when either is blank.
QString subagentRelayPrompt(const QString &agentID, const QString &message);

// The instructions that make the agent stop and ask when a command needs approval.
QString approvalInstruction();

// The appended system prompt of a Claude run: the approval instruction in ask and auto mode, and
// the base prompt every run gets, joined by a blank line; none when neither is there.
std::optional<QString> approvalInstructionText(
    ToolPermissionMode mode, const std::optional<QString> &baseAppendedSystemPrompt);

// The message that answers the first of the questions; the answer alone when there are none.
QString clarificationAnswerText(const QList<PlanUserQuestion> &questions, const QString &answer);

// header||question||label|label..., each trimmed and lower-cased.
QString planQuestionSignature(const PlanUserQuestion &question);
// The signatures of the request's questions joined by "###": equal for the same set of questions.
QString planQuestionsSignature(const PlanUserInputRequest &request);

} // namespace RunPrompt
