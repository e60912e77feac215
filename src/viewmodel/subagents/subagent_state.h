#pragma once

#include "model/active_subagent_info.h"
#include "model/rgba_color.h"
#include "viewmodel/base/task_handle.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

// One subagent transcript found for the current run.
struct LiveSubagentHandle {
    QString threadID;
    std::optional<QString> discoveredThreadID;
    QString transcriptPath;
    QDateTime modifiedAt;
    QString agentType;
    bool operator==(const LiveSubagentHandle &) const = default;
};

// One subagent a run spawned, as the run view shows it. Identified by `id`.
struct SpawnedSubagentInfo {
    QString id;
    QString nickname; // "Agent" when the thread has none
    QString agentType;
    RgbaColor color;
    QDateTime createdAt;
    std::optional<QString> model;
    std::optional<QString> agentDescription;
    bool operator==(const SpawnedSubagentInfo &) const = default;
};

// What the active subagent cards were computed for; equal keys may reuse the cards for 0.6 s.
struct ActiveSubagentCardCacheKey {
    bool sendingInCurrentContext = false;
    std::optional<QUuid> runID;
    std::optional<QString> selectedThreadID;
    std::optional<QString> parentSessionID;
    std::optional<QString> parentProjectPath;
    bool operator==(const ActiveSubagentCardCacheKey &) const = default;
};

struct ActiveSubagentCardCacheEntry {
    ActiveSubagentCardCacheKey key;
    QDateTime computedAt;
    QList<ActiveSubagentInfo> value;
};

// Subagents of the window's runs: the cards' cache, written by SubagentController only. What was
// read of their files is kept by its file reader.
struct SubagentState {
    std::optional<ActiveSubagentCardCacheEntry> activeSubagentCardCache;
};
