#include "ui/timeline/agent_run_card_item.h"

#include <QtQml/qqmlextensionplugin.h>

// The run views draw their text with the rich content module's markdown views: whatever loads this
// module loads that one too.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_RichContentPlugin)

using namespace Qt::StringLiterals;

AgentRunCardItem::AgentRunCardItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_timeline(new AgentRunTimeline(this))
{
    m_timeline->setObjectName(u"agentRunTimeline"_s);
    connect(m_timeline, &AgentRunTimeline::runChanged, this, &AgentRunCardItem::runChanged);
    connect(m_timeline, &AgentRunTimeline::hostChanged, this, &AgentRunCardItem::hostChanged);
}

void AgentRunCardItem::setRun(const AgentRunValue &run)
{
    m_timeline->setRun(run);
}

void AgentRunCardItem::setHost(TimelineHost *host)
{
    m_timeline->setHost(host);
}
