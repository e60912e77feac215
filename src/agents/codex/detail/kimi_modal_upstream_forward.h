#pragma once

#include "agents/codex/detail/kimi_modal_bridge_server.h"
#include "agents/codex/responses_stream_emitter.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;

namespace KimiModalBridgeDetail {

// One POST .../responses of Codex carried to the hosted endpoint and back: the request translated
// and sent upstream, then either the upstream's error answered as JSON or its event stream relayed
// line by line through a ResponsesStreamEmitter. Reading upstream waits while Codex has more than
// a few megabytes unread, so a slow reader holds the upstream back instead of filling memory.
//
// Lives on the bridge's thread, a child of the server; deletes itself once its answer is out or
// its connection is gone. Deleting it ends the upstream request.
class UpstreamForward : public QObject
{
    Q_OBJECT
public:
    UpstreamForward(QTcpSocket *socket, QJsonObject request, const ServerSettings &settings,
        QNetworkAccessManager &network, QObject *parent);
    ~UpstreamForward() override;

    void begin();
    const QNetworkAccessManager &network() const { return m_network; }

private:
    enum class Phase {
        Waiting, // for the upstream's status
        Streaming, // relaying a 2xx event stream
        ReadingError, // collecting the start of an error body
        Done,
    };

    // Takes what the reply holds so far, as far as Codex keeps up.
    void pump();
    // Decides by the upstream's status what follows; false when nothing can be read yet.
    bool readStatus();
    void handleLine(QByteArray line);
    void conclude();
    void answer(int status, const QString &message);
    void endStream(const std::optional<QString> &failure);
    void close();
    void dropUpstream();

    QPointer<QTcpSocket> m_socket;
    QJsonObject m_request;
    const ServerSettings &m_settings;
    QNetworkAccessManager &m_network;
    QPointer<QNetworkReply> m_reply;
    Phase m_phase = Phase::Waiting;
    bool m_upstreamFinished = false;
    int m_status = 0;
    QString m_errorText;
    std::optional<KimiModalResponsesBridge::ResponsesStreamEmitter> m_emitter;
};

} // namespace KimiModalBridgeDetail
