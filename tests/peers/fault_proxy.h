#pragma once

#include <QString>

#include <atomic>
#include <memory>

class QThread;

// A loopback TCP proxy in front of a mock model server that breaks one answer off mid-stream, as a
// network that drops a connection does: the first connection that carries a model request (a POST
// to /v1/messages, token counts aside) gets the first `dropAfterBytes` bytes of the server's reply
// and is then closed; every other connection is relayed whole. It runs on a thread of its own, so a
// test may block while a CLI talks through it.
class FaultProxy
{
public:
    // Listens on 127.0.0.1 at a port the system picks; null when it cannot listen.
    static std::unique_ptr<FaultProxy> start(quint16 upstreamPort, qint64 dropAfterBytes);
    ~FaultProxy();
    FaultProxy(const FaultProxy &) = delete;
    FaultProxy &operator=(const FaultProxy &) = delete;

    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port>, what a CLI takes as its base URL.
    QString baseUrl() const;
    // How many replies were broken off so far (0 or 1).
    int droppedReplies() const { return *m_dropped; }

private:
    FaultProxy() = default;

    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    // Shared with the relays on the proxy's thread.
    std::shared_ptr<std::atomic<int>> m_dropped = std::make_shared<std::atomic<int>>(0);
};
