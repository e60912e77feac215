#pragma once

#include "model/claude_thread_summary.h"
#include "storage/thread_message_load_options.h"
#include "storage/thread_messages_load_result.h"

namespace ClaudeStorageService {

// A thread's conversation as the conversation pane shows it: a Codex rollout through
// loadCodexRollout, anything else as a Claude Code transcript. Synchronous and touching no shared
// state: call it off the GUI thread. A Claude Code transcript's records are decoded on threads of
// a pool of the loader's own as well, the calling thread taking what no pool thread is free for.
// A transcript that cannot be opened gives an empty result.
ThreadMessagesLoadResult loadThreadMessages(const ClaudeThreadSummary &thread, const ThreadMessageLoadOptions &options);

} // namespace ClaudeStorageService
