#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"

#include <QList>

#include <optional>

// What loading one thread yields: its messages (with the notice of held-back older messages first
// when there is one), the context-window input tokens its transcript last reported, and the run
// records rebuilt from the transcript. Codex threads carry their runs inside their messages, so
// for them the last two stay empty.
struct ThreadMessagesLoadResult {
    QList<ChatMessage> messages;
    std::optional<qint64> cliContextInputTokens;
    QList<AgentRunRecord> transcriptRunRecords;

    bool operator==(const ThreadMessagesLoadResult &) const = default;
};
