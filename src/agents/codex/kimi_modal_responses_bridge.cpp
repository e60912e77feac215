#include "agents/codex/kimi_modal_responses_bridge.h"

#include "agents/codex/detail/kimi_modal_bridge_server.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QUuid>

#include <chrono>
#include <future>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::seconds startTimeLimit{ 5 };

QString freshToken()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

KimiModalResponsesBridge::KimiModalResponsesBridge(Configuration configuration)
    : m_configuration(std::move(configuration))
    , m_routeToken(freshToken())
    , m_authorizationToken(freshToken())
    , m_shared(std::make_shared<KimiModalBridgeDetail::BridgeShared>())
{ }

KimiModalResponsesBridge::~KimiModalResponsesBridge()
{
    stop();
}

std::expected<QString, KimiModalResponsesBridge::BridgeError> KimiModalResponsesBridge::start()
{
    QMutexLocker locker(&m_lifecycle);
    if (m_thread)
        return std::unexpected(BridgeError{ BridgeError::Kind::CouldNotStart, u"already started"_s });

    auto thread = std::make_unique<QThread>();
    thread->setObjectName(u"corvane-kimi-modal-bridge"_s);
    auto *server = new KimiModalBridgeDetail::BridgeServer(
        { m_configuration, m_routeToken, m_authorizationToken, KimiModalResponsesBridge::upstreamURL(), m_shared });
    server->moveToThread(thread.get());
    thread->start();

    auto listening = std::make_shared<std::promise<std::expected<quint16, QString>>>();
    std::future<std::expected<quint16, QString>> port = listening->get_future();
    QMetaObject::invokeMethod(server, [server, listening] { listening->set_value(server->listen()); });
    const bool answered = port.wait_for(startTimeLimit) == std::future_status::ready;
    const std::expected<quint16, QString> result = answered ? port.get() : std::unexpected(QString());

    m_thread = std::move(thread);
    m_server = server;
    if (!result) {
        // The listener's failure goes back to the caller; the thread is not kept.
        locker.unlock();
        stop();
        return std::unexpected(BridgeError{ BridgeError::Kind::CouldNotStart, result.error() });
    }
    return u"http://127.0.0.1:%1/%2/v1"_s.arg(*result).arg(m_routeToken);
}

void KimiModalResponsesBridge::stop()
{
    const QMutexLocker locker(&m_lifecycle);
    if (!m_thread)
        return;
    Q_ASSERT(QThread::currentThread() != m_thread.get());
    KimiModalBridgeDetail::BridgeServer *server = std::exchange(m_server, nullptr);
    // The server goes on its own thread, which then ends (deferred deletions run as it finishes).
    QMetaObject::invokeMethod(server, [server] {
        server->shutdown();
        server->deleteLater();
        QThread::currentThread()->quit();
    });
    m_thread->wait();
    m_thread.reset();
}

bool KimiModalResponsesBridge::upstreamRejectedCredentials() const
{
    return m_shared->credentialsRejected;
}
