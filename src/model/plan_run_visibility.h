#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Which plan shown in a conversation is the current one: where each run's message is, the newest
// plan-like run shown inline, and the plan-like runs that later conversation overtook.
struct PlanRunVisibilityCache {
    QHash<QString, int> runMessageIndexByRunID; // the last message when a run shows twice
    std::optional<QString> latestPlanLikeRunID;
    QSet<QString> supersededRunIDs;
    bool operator==(const PlanRunVisibilityCache &) const = default;
};

// A run that made a plan: sent in plan mode, asked plan questions, or recorded a plan file. An
// ordinary run that edits a Markdown file, or whose answer talks about a plan, is not one: its
// answer is shown as an answer.
bool isPlanLikeRunRecord(const AgentRunRecord &record);

// A run whose plan a later one overtakes leaves the conversation only when it recorded a plan file:
// the newer plan takes its place. A plan-like run without one (a question, an answer to it, a reply
// in plan mode) keeps its answer where it stands.
bool leavesWhenOvertaken(const AgentRunRecord &record);

// The cache of a message list. The newest plan-like run (latest start, later message on a tie) is
// current unless a later user message mentions a "clarification answer" or a later run is still
// running or plan-like; every other plan-like run is superseded.
PlanRunVisibilityCache buildPlanRunVisibilityCache(const QList<ChatMessage> &messages);
