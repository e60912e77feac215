#pragma once

#include "ui/webtranscript/html/web_transcript_spawned_subagent.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The subagents one run spawned, as a QML value (`spawnedSubagentList`): how the reasoning card is
// handed them. Copies are cheap.
struct SpawnedSubagentsValue {
    Q_GADGET
    QML_VALUE_TYPE(spawnedSubagentList)
    Q_PROPERTY(int count READ count)

public:
    QList<WebTranscriptSpawnedSubagent> subagents;

    int count() const { return int(subagents.size()); }
    bool operator==(const SpawnedSubagentsValue &) const = default;
};
