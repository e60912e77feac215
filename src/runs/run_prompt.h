#pragma once

#include "model/ai_provider.h"
#include "model/chat_execution_mode.h"
#include "model/chat_message.h"
#include "model/claude_model_option.h"
#include "model/plan_requests.h"
#include "model/skill_library_item.h"
#include "model/tool_permission_mode.h"

#include <QHash>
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

// The block a Gauntlet-mode prompt starts with (31 lines, the last "User goal:"); the composed
// prompt follows it directly.
QString gauntletInstructionBlock();

// The appended system prompt every run gets after its approval instructions: what the agent runs
// inside, where the application keeps its thread metadata (the data folder), subagent discovery,
// and the in-thread visualization blocks. Built once.
QString inAppSystemPrompt();

// The lines of an earlier conversation an agent of another provider continues, oldest first:
// "User: …" and "Assistant: …" (a run card gives its final summary), U+FFFC removed, each cut to
// 2400 characters, the newest kept up to 24000 characters; joined by blank lines.
QString handoffTranscript(const QList<ChatMessage> &messages);

// The prompt of a hand-off run: the handoff block with the thread's id, its provider's name and the
// transcript, then the prompt. The prompt alone when the transcript is empty.
QString providerHandoffPrompt(
    const QString &threadID, AIProvider threadProvider, const QString &transcript, const QString &prompt);

// What the whole prompt of a send is made of. The skills' instructions are read from their SKILL.md
// files when the prompt is composed, so a send composes it on the run's own thread.
struct PromptParts {
    QString text; // the user's words
    QStringList attachmentPaths;
    QList<SkillLibraryItem> skills;
    bool gauntlet = false; // starts with the Gauntlet block
    struct Handoff {
        QString threadID;
        AIProvider threadProvider = AIProvider::Claude;
        QString transcript;
        bool operator==(const Handoff &) const = default;
    };
    std::optional<Handoff> handoff; // the prompt goes into a hand-off
    std::optional<QString> relayTarget; // else relayed to this subagent, unless blank
    bool operator==(const PromptParts &) const = default;
};

// composeUserPrompt of the parts, after the Gauntlet block when asked, then put into the hand-off
// or the relay.
QString composePrompt(const PromptParts &parts);

// The environment a relay to a subagent adds: agent teams switched on, unless the target is blank.
QHash<QString, QString> relayEnvironment(const std::optional<QString> &relayTarget);

// Whether a message of the list carried the computer-use skill.
bool usedComputerUseSkill(const QList<ChatMessage> &messages);

// The reasoning label of a new run's record: "Gauntlet"; for the Kimi 3 models "Off", "On" (Modal)
// or "Max", for other Kimi models "Thinking"; else the effort's name when the model has efforts.
std::optional<QString> runReasoningLabel(
    const ClaudeModelOption &option, ChatExecutionMode mode, bool reasoningEnabled, ClaudeEffort effort);
// "purple" at the top of the model's effort scale, else "blue"; none for a model without efforts.
std::optional<QString> runReasoningTint(const ClaudeModelOption &option, ClaudeEffort effort, bool reasoningEnabled);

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
