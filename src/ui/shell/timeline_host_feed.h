#pragma once

#include "ui/conversation/spawned_subagent_lookup.h"
#include "ui/git/git_engine_controller.h"
#include "ui/timeline/timeline_host.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppViewModel;

// The timeline services of one signed-in window, a part of its WindowParts: its one host, shared by
// the page's cards and the native bubbles, kept in step with the view model for the whole life of
// the part: the runs it follows live, the selected thread, which plan is current, where plan files
// are looked for and the run diffs the window holds. The views' requests go back to the view model:
// a file diff to its source control, a status line to its session. The window's git hands in its
// controller, whose clipboard the host's copies go to, as the run's own copies do. GUI thread.
class TimelineHostFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A part of the window's WindowParts")
    // The window's git; without one the host copies to the application's clipboard.
    Q_PROPERTY(GitEngineController *gitController READ gitController WRITE setGitController NOTIFY gitControllerChanged)
    Q_PROPERTY(TimelineHost *host READ host CONSTANT)

public:
    explicit TimelineHostFeed(AppViewModel &viewModel, QObject *parent = nullptr);
    ~TimelineHostFeed() override;

    TimelineHost *host() { return &m_host; }
    GitEngineController *gitController() const;
    void setGitController(GitEngineController *controller);

Q_SIGNALS:
    void gitControllerChanged();

private:
    void syncRuns();
    void syncThread();
    void syncDiffs();
    void syncClipboard();

    AppViewModel &m_viewModel;
    QPointer<GitEngineController> m_gitController;
    TimelineHost m_host;
    SpawnedSubagentLookup m_spawnedSubagents;
};
