#include "ui/timeline/agent_run_card_item.h"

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
