#include "viewmodel/status/status_queries.h"

#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/peers/window_peers.h"

StatusQueries::StatusQueries(const Conversation &conversation, const MessageViews &views, const WindowPeers &peers)
    : m_conversation(conversation)
    , m_views(views)
    , m_peers(peers)
{ }

bool StatusQueries::isThreadBusy(const QString &threadID) const
{
    return m_conversation.state().loadingThreadID.get() == threadID || m_views.runIDForThread(threadID)
        || m_peers.peerWindowRunningThread(threadID);
}
