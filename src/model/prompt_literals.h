#pragma once

#include <QLatin1StringView>

// The fixed pieces of text that Corvane puts into the prompts it sends to the agents. The agents
// store those prompts verbatim in their transcripts, and the transcript readers recognise the same
// pieces to show a thread as the user wrote it. Writers and readers take them from here, so the two
// sides cannot drift apart: change a literal only together with the stored transcripts in mind,
// since threads written with the old text must still read back.
namespace PromptLiterals {

// Attached files: the user's text, then this header, then one path per line.
inline constexpr QLatin1StringView attachedFilesHeader("\n\nAttached files:\n");

// Selected skills: lead + display names joined by ", " + instruction + skill blocks joined by the
// separator + request header + the user's text (with its attachment list).
inline constexpr QLatin1StringView selectedSkillsMarker("Use these selected skills for this request:");
inline constexpr QLatin1StringView selectedSkillsLead("Use these selected skills for this request: ");
inline constexpr QLatin1StringView selectedSkillNameSeparator(", ");
inline constexpr QLatin1StringView selectedSkillsInstruction(
    ".\nFollow each SKILL.md instruction exactly when relevant.\n\n");
inline constexpr QLatin1StringView skillBlockSeparator("\n\n---\n\n");
inline constexpr QLatin1StringView userRequestHeader("\n\nUser request:\n");
// What readers look for (case-insensitively) to find the user's own text after a preamble.
inline constexpr QLatin1StringView userRequestMarker("User request:");

// One skill block: name, source label, folder and the skill file's instructions.
inline constexpr QLatin1StringView skillBlockName("Skill: ");
inline constexpr QLatin1StringView skillBlockSource("\nSource: ");
inline constexpr QLatin1StringView skillBlockPath("\nPath: ");
inline constexpr QLatin1StringView skillBlockInstructions("\nInstructions:\n");
inline constexpr int skillInstructionsCharacterLimit = 12000;
inline constexpr QLatin1StringView skillInstructionsTruncated("\n\n(Truncated to 12000 characters.)");
// Line prefixes the readers match lower-cased inside skill blocks.
inline constexpr QLatin1StringView skillLinePrefix("skill:");
inline constexpr QLatin1StringView skillFrontMatterNamePrefix("name:");

// An older preamble whose prompts also end with the user-request header.
inline constexpr QLatin1StringView legacyPermissionPreambleMarker("permission handling requirement:");

// Relay of a user message to a running subagent through the main agent.
inline constexpr QLatin1StringView subagentRelayOpen("<corvane-subagent-relay>");
inline constexpr QLatin1StringView subagentRelayClose("</corvane-subagent-relay>");
inline constexpr QLatin1StringView relayAgentIdOpen("<agent-id>");
inline constexpr QLatin1StringView relayAgentIdClose("</agent-id>");
inline constexpr QLatin1StringView relayUserMessageOpen("<user-message>");
inline constexpr QLatin1StringView relayUserMessageClose("</user-message>");
inline constexpr QLatin1StringView subagentRelayInstruction(
    "\n\nImmediately call SendMessage (use ToolSearch for \"select:SendMessage\" only if SendMessage is not yet "
    "loaded) to relay the exact <user-message> to agent <agent-id>. Do not respond on behalf of the subagent.");

// Answer to a plan-mode clarification question.
inline constexpr QLatin1StringView clarificationAnswerWithHeaderOpen("Clarification answer (");
inline constexpr QLatin1StringView clarificationAnswerWithHeaderClose("):\n");
inline constexpr QLatin1StringView clarificationAnswerPlain("Clarification answer:\n");
inline constexpr QLatin1StringView clarificationMyAnswer("\n\nMy answer: ");
// Lower-cased forms the readers match after collapsing white space.
inline constexpr QLatin1StringView clarificationAnswerPrefix("clarification answer");
inline constexpr QLatin1StringView clarificationMyAnswerMarker("my answer:");

// The sentence and line the approval instructions ask the agent to write when it is blocked.
inline constexpr QLatin1StringView approvalRequiredSentence("This action requires your approval.");
inline constexpr QLatin1StringView approvalCommandLinePrefix("Command: ");

// Gauntlet mode: the instruction block, then the goal header, then the user's goal.
inline constexpr QLatin1StringView gauntletOpen("<corvane-gauntlet-loop>");
inline constexpr QLatin1StringView gauntletClose("</corvane-gauntlet-loop>");
inline constexpr QLatin1StringView gauntletGoalHeader("\n\nUser goal:\n");
inline constexpr QLatin1StringView gauntletGoalMarker("User goal:");

// Hand-off of an earlier conversation to a new session (possibly of another provider).
inline constexpr QLatin1StringView handoffOpen("<corvane_conversation_handoff>");
inline constexpr QLatin1StringView handoffClose("</corvane_conversation_handoff>");
inline constexpr QLatin1StringView handoffSourceThreadOpen("\n<source-thread-id>");
inline constexpr QLatin1StringView handoffSourceThreadClose("</source-thread-id>\n");

} // namespace PromptLiterals
