#include "viewmodel/transcript/subagent_conversation_refresh.h"

using namespace Qt::StringLiterals;

SubagentConversationRefresh::SubagentConversationRefresh(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{ }

void SubagentConversationRefresh::setThreadID(const QString &threadID)
{
    if (threadID == m_threadID)
        return;
    m_threadID = threadID;
    // The previous thread's transcript stays shown until the new one arrives.
    m_pause.cancel();
    m_awaiting = false;
    Q_EMIT threadIDChanged();
    if (!m_threadID.isEmpty())
        requestLoad();
}

void SubagentConversationRefresh::setShowImagesEnabled(bool enabled)
{
    if (enabled == m_content.showImagesEnabled)
        return;
    m_content.showImagesEnabled = enabled;
    Q_EMIT contentChanged();
}

void SubagentConversationRefresh::requestLoad()
{
    m_awaiting = true;
    Q_EMIT loadRequested(m_threadID);
}

void SubagentConversationRefresh::deliver(const QString &threadID, const QList<ChatMessage> &messages)
{
    if (threadID != m_threadID || !m_awaiting)
        return;
    m_awaiting = false;
    m_content.messages = messages;
    m_content.conversationID = threadID;
    m_content.renderCacheIdentity = u"subchat-"_s + threadID;
    Q_EMIT contentChanged();
    if (m_loading) {
        m_loading = false;
        Q_EMIT loadingChanged();
    }
    if (m_threadBusy)
        m_pause = m_clock->singleShot(refreshPause, this, [this] { requestLoad(); });
}
