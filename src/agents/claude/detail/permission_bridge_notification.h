#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>

// The change notification of the permission bridge exchange files: a signal on the session bus,
// "corvane.permissionBridge.requestsDidChange", sent by every process that writes or removes those
// files, with the sender "Corvane" and the bridge session id it concerns. It carries no request
// data: receivers rescan the folders.
namespace PermissionPromptBridge {

inline constexpr QLatin1StringView notificationPath{ "/corvane/permissionBridge" };
inline constexpr QLatin1StringView notificationInterface{ "corvane.permissionBridge" };
inline constexpr QLatin1StringView notificationMember{ "requestsDidChange" };
inline constexpr QLatin1StringView notificationSender{ "Corvane" };

// Sends the notification for one session. Without a session bus nothing is sent; receivers still
// see the change through the folders. Safe from any thread; the message has left the process when
// this returns, so a bridge may exit right after.
void postPermissionBridgeRequestsDidChange(const QString &bridgeSessionID);

} // namespace PermissionPromptBridge

// The app's side of the notification. It listens on the session bus and also watches the requests
// and responses folders under the bridge root and rescans them now and then, so a change is seen
// even without a bus or when a file event is lost. Lives on the thread that made it (the GUI
// thread in the app); the rescans are cheap directory listings.
class PermissionBridgeChangeReceiver : public QObject
{
    Q_OBJECT
public:
    explicit PermissionBridgeChangeReceiver(const QString &root,
        std::chrono::milliseconds rescanInterval = std::chrono::seconds(2), QObject *parent = nullptr);

    // Whether the receiver listens on a session bus (false without one).
    bool listensOnBus() const { return m_listensOnBus; }

Q_SIGNALS:
    // Something changed for a session: read the pending requests again. Emitted once for each
    // notification from the bus and once for each session whose files changed on disk.
    void requestsDidChange(const QString &bridgeSessionID);

private Q_SLOTS:
    void handleBusSignal(const QString &sender, const QVariantMap &userInfo);

private:
    void rescan();
    QSet<QString> snapshot() const;
    void watchFolders();

    QString m_root;
    QFileSystemWatcher m_watcher;
    QTimer m_rescanTimer;
    QSet<QString> m_lastSnapshot;
    bool m_listensOnBus = false;
};
