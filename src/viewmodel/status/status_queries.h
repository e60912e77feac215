#pragma once

#include <QString>

class Conversation;
class MessageViews;
class WindowPeers;

// Whether a thread is busy: loading, bound to a run here, or run by another window. The
// conversation pane (vm.status) and the window's chats ask it. Answered from memory. GUI thread.
class StatusQueries
{
public:
    StatusQueries(const Conversation &conversation, const MessageViews &views, const WindowPeers &peers);

    bool isThreadBusy(const QString &threadID) const;

private:
    const Conversation &m_conversation;
    const MessageViews &m_views;
    const WindowPeers &m_peers;
};
