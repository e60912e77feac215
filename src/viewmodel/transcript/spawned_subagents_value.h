#pragma once

#include "viewmodel/transcript/web_transcript_spawned_subagent.h"

#include <QList>
#include <QObject>

// The subagents one run spawned, as a QML value (`spawnedSubagentList`, named by
// ui/webtranscript/web_transcript_types.h): how the reasoning card is handed them. Copies are cheap.
struct SpawnedSubagentsValue {
    Q_GADGET
    Q_PROPERTY(int count READ count)

public:
    QList<WebTranscriptSpawnedSubagent> subagents;

    int count() const { return int(subagents.size()); }
    bool operator==(const SpawnedSubagentsValue &) const = default;
};
