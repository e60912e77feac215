#pragma once

#include <QString>

#include <optional>

// Recognisers of the texts in a Claude Code transcript that are not conversation: the CLI's
// interruption marker, Corvane's relay of a message to a subagent with the main agent's
// acknowledgement and echo, Corvane's answers to clarification questions, and replies that stop to
// ask for approval. All pure; an empty text is never recognised.
namespace ClaudeStorageService {

bool isInterruptionMarker(const QString &userText);
// The agent id a relay block addresses (the raw user text, before clean-up).
std::optional<QString> relayTargetAgentID(const QString &userText);
bool isRelayAcknowledgement(const QString &assistantText);
bool isRelayedAgentResponse(const QString &assistantText);
bool isApprovalRequestText(const QString &assistantText);
// An answer to a plan question (the user text after clean-up).
bool isClarificationAnswer(const QString &userText);
// The user's own answer in such a message: what follows its "My answer: ", trimmed; empty when
// there is none.
QString clarificationAnswerOf(const QString &userText);
// The comparison key of a user message: white space collapsed, trimmed, lower-cased.
QString normalizedMessageKey(const QString &text);

} // namespace ClaudeStorageService
