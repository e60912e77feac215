#pragma once

#include "viewmodel/timeline/agent_run_timeline.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/timeline/timeline_values.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The item of one agent run's card in the conversation. It makes the run's timeline (the view
// state of the card: open groups, terminal rows and inline diffs, the copied state, the plan
// card's height, the thinking panel) and hands it to the card's sections; the timeline starts
// empty and lives as long as the card. The run and the window's timeline services it is given go
// on to the timeline. GUI thread.
class AgentRunCardItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentRunValue run READ run WRITE setRun NOTIFY runChanged REQUIRED)
    Q_PROPERTY(TimelineHost *host READ host WRITE setHost NOTIFY hostChanged REQUIRED)
    Q_PROPERTY(AgentRunTimeline *runTimeline READ runTimeline CONSTANT)

public:
    explicit AgentRunCardItem(QQuickItem *parent = nullptr);

    AgentRunValue run() const { return m_timeline->run(); }
    void setRun(const AgentRunValue &run);
    TimelineHost *host() const { return m_timeline->host(); }
    void setHost(TimelineHost *host);
    AgentRunTimeline *runTimeline() const { return m_timeline; }

Q_SIGNALS:
    void runChanged();
    void hostChanged();

private:
    AgentRunTimeline *m_timeline;
};
