#pragma once

#include "ui/webtranscript/html/web_transcript_spawned_subagent.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The values the transcript page's run timeline is made of, for one rendering pass; never stored.

// One normalised line of a run's log, in display order.
struct HTMLTimelineItem {
    QString text; // trimmed, never empty
    bool isError = false;
    QDateTime timestamp;
    QStringList terminalCommands; // raw commands shown with a terminal phrase, in order
    qsizetype logPosition = -1; // the entry's place in the run's log: the order of equal times

    bool operator==(const HTMLTimelineItem &) const = default;
};

// One row of the timeline.
struct HTMLTimelineRow {
    QString text;
    QStringList details; // what a group row read or searched, first seen first
    QStringList terminalCommands;
    bool isError = false;
    bool isLiveGroup = false; // a still-growing group of a live run: drawn open
    QDateTime timestamp;
    qsizetype logPosition = -1; // of the item whose time the row carries (a spawn: of the item after it)
    std::optional<WebTranscriptSpawnedSubagent> leadingSubagent; // spawn rows only

    bool operator==(const HTMLTimelineRow &) const = default;
};

// One key error line of a failed run; never drawn, only compared against the final response.
struct HTMLCommandOutputLine {
    QString text;
    bool isError = false;

    bool operator==(const HTMLCommandOutputLine &) const = default;
};
