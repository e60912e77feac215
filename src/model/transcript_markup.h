#pragma once

#include <QString>

// Markup that the agents (not Corvane) wrap around messages, recognised wherever messages are read
// back or shown: the Claude Code CLI's local-command records and the IDE-context preamble that
// Codex clients put before a request.
namespace TranscriptMarkup {

// True when the text is nothing but Claude Code local-command markup: a whole
// <local-command-stdout>, <local-command-stderr> or <local-command-caveat> element, or only
// <command-name>, <command-message> and <command-args> elements with white space between them.
bool isClaudeLocalCommandMarkup(const QString &text);

// The request the user typed inside an IDE-context preamble (headed sections that end with a
// "My request" heading), without embedded <image> elements. Any other text comes back unchanged.
QString cleanCodexUserMessageText(const QString &text);

} // namespace TranscriptMarkup
