#pragma once

#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/window/spawned_subagent_lookup.h"

#include <QObject>

class AppViewModel;

// The timeline services of one signed-in window, a part of its WindowParts: its one host, shared by
// the page's cards and the native bubbles, kept in step with the view model for the whole life of
// the part: the runs it follows live, the selected thread, which plan is current, where plan files
// are looked for and the run diffs the window holds. The views' requests go back to the view model:
// a file diff to its source control, a status line to its session. The host's copies go to the
// window's clipboard, as the run's own copies do. GUI thread.
class TimelineHostFeed : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TimelineHost *host READ host CONSTANT)

public:
    explicit TimelineHostFeed(AppViewModel &viewModel, QObject *parent = nullptr);
    ~TimelineHostFeed() override;

    TimelineHost *host() { return &m_host; }

private:
    void syncRuns();
    void syncThread();
    void syncDiffs();

    AppViewModel &m_viewModel;
    TimelineHost m_host;
    SpawnedSubagentLookup m_spawnedSubagents;
};
