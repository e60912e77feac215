#pragma once

#include "ui/conversation/spawned_subagent_lookup.h"
#include "ui/timeline/timeline_host.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppViewModel;

// The timeline services of one window (its one host, shared by the page's cards and the native
// bubbles), kept in step with its view model: the runs it follows live, the selected thread, which
// plan is current, where plan files are looked for and the run diffs the window holds. The views'
// requests go back to the view model: a file diff to its source control, a status line to its
// session. The host's copies go to the window's clipboard, as the run's own copies do. GUI thread.
class WindowTimeline : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY hostChanged)
    // Null until a view model is set.
    Q_PROPERTY(TimelineHost *host READ host NOTIFY hostChanged)

public:
    explicit WindowTimeline(QObject *parent = nullptr);
    ~WindowTimeline() override;

    AppViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(AppViewModel *viewModel);
    TimelineHost *host() const { return m_host.get(); }

Q_SIGNALS:
    void hostChanged();

private:
    void syncRuns();
    void syncThread();
    void syncDiffs();

    QPointer<AppViewModel> m_viewModel;
    std::unique_ptr<TimelineHost> m_host;
    QList<QMetaObject::Connection> m_connections;
    SpawnedSubagentLookup m_spawnedSubagents;
};
