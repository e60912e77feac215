#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"

#include <QList>
#include <QString>

#include <optional>

struct RunTableState;

// The most current record of a run, by run id or record id: the run's live record while the window
// tracks it, else the first shown message that carries the run (ids compared ignoring case).
std::optional<AgentRunRecord> currentRunRecord(
    const RunTableState &runs, const QList<ChatMessage> &messages, const QString &id);
