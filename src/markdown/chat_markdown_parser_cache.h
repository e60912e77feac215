#pragma once

#include "markdown/chat_markdown_document.h"

#include <QString>

#include <memory>

// The process-wide cache of parsed chat markdown, so that a message is parsed once however often its
// view is rebuilt. Keyed by the exact text; at most 500 entries whose texts hold at most 10,485,760
// UTF-16 code units together (an entry's cost is its text's length); entries go in the cache's own
// order and are never removed otherwise, so a changed text is simply a new entry. The cache always
// holds chip-marked documents (markInlineCodeChips). Safe from any thread.
namespace ChatMarkdownParserCache {

inline constexpr qsizetype entryLimit = 500;
inline constexpr qsizetype costLimit = 10 * 1024 * 1024;

using Parsed = std::shared_ptr<const ChatMarkdownDocument>;

// The cached document of the text, or a new parse that is then cached. Two callers parsing the same
// text at once may both parse; the later store replaces the earlier with an equal value.
Parsed parseChatMarkdownCached(const QString &text);

// True for the empty text; otherwise whether the cache holds the text. Never parses.
bool hasCachedMarkdown(const QString &text);

// Parses and caches a text that is not empty and not cached; the result is dropped.
void warmMarkdown(const QString &text);

// The number of entries held now, and the number of parses run since the process started, for
// diagnostics and tests.
qsizetype cachedCount();
qsizetype parseCount();

} // namespace ChatMarkdownParserCache
