#include "agents/claude/detail/permission_bridge_notification.h"

#include "agents/claude/detail/permission_bridge_files.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QStringList watchedFolders{ u"requests"_s, u"responses"_s };

} // namespace

namespace PermissionPromptBridge {

void postPermissionBridgeRequestsDidChange(const QString &bridgeSessionID)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString(notificationPath), QString(notificationInterface), QString(notificationMember));
    signal << QString(notificationSender) << QVariantMap{ { u"bridgeSessionID"_s, bridgeSessionID } };
    if (!bus.send(signal))
        return;
    // A connection sends in order, so once the bus has answered this call it has the signal too.
    // A bridge process posts right before it exits, and a queued signal would die with it.
    const QDBusMessage roundTrip = QDBusMessage::createMethodCall(
        u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"GetId"_s);
    bus.call(roundTrip, QDBus::Block, 2000);
}

} // namespace PermissionPromptBridge

PermissionBridgeChangeReceiver::PermissionBridgeChangeReceiver(
    const QString &root, std::chrono::milliseconds rescanInterval, QObject *parent)
    : QObject(parent)
    , m_root(root)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_listensOnBus = bus.connect(QString(), QString(PermissionPromptBridge::notificationPath),
            QString(PermissionPromptBridge::notificationInterface), QString(PermissionPromptBridge::notificationMember),
            this, SLOT(handleBusSignal(QString, QVariantMap)));
    }

    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchFolders();
        rescan();
    });
    connect(&m_rescanTimer, &QTimer::timeout, this, [this] {
        watchFolders();
        rescan();
    });
    watchFolders();
    m_lastSnapshot = snapshot();
    m_rescanTimer.start(rescanInterval);
}

void PermissionBridgeChangeReceiver::handleBusSignal(const QString &sender, const QVariantMap &userInfo)
{
    if (sender != PermissionPromptBridge::notificationSender)
        return;
    Q_EMIT requestsDidChange(userInfo.value(u"bridgeSessionID"_s).toString());
}

// The folders that exist are watched: the two top folders and every session folder in them. The
// watcher forgets a folder that is removed, and a rescan adds folders that appear later.
void PermissionBridgeChangeReceiver::watchFolders()
{
    QStringList folders;
    for (const QString &name : watchedFolders) {
        const QString folder = m_root + u'/' + name;
        if (!QFileInfo(folder).isDir())
            continue;
        folders.append(folder);
        const QFileInfoList sessions = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo &session : sessions)
            folders.append(session.filePath());
    }
    const QStringList watched = m_watcher.directories();
    QStringList missing;
    for (const QString &folder : std::as_const(folders)) {
        if (!watched.contains(folder))
            missing.append(folder);
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}

// Exchange files by their path below the root ("requests/<session>/<id>.json").
QSet<QString> PermissionBridgeChangeReceiver::snapshot() const
{
    QSet<QString> files;
    const QDir root(m_root);
    for (const QString &name : watchedFolders) {
        for (const QString &path : PermissionPromptBridge::permissionBridgeJsonFiles(m_root + u'/' + name))
            files.insert(root.relativeFilePath(path));
    }
    return files;
}

void PermissionBridgeChangeReceiver::rescan()
{
    const QSet<QString> current = snapshot();
    if (current == m_lastSnapshot)
        return;
    QSet<QString> changed = current - m_lastSnapshot;
    changed.unite(m_lastSnapshot - current);
    m_lastSnapshot = current;

    QStringList sessions;
    for (const QString &path : std::as_const(changed)) {
        const QString session = path.section(u'/', 1, 1);
        if (PermissionPromptBridge::isValidBridgeId(session) && !sessions.contains(session))
            sessions.append(session);
    }
    std::sort(sessions.begin(), sessions.end());
    for (const QString &session : std::as_const(sessions))
        Q_EMIT requestsDidChange(session);
}
