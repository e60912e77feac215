#include "platform/desktop_notifications.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;
// The freedesktop sound theme's name for the sound of a newly arrived message.
const QString messageSound = u"message-new-instant"_s;

// The body as the service shows it: a service that reads the body as markup gets the characters
// of the markup written as entities, so an answer with "<", ">" or "&" in it shows as written.
QString bodyFor(const QDBusConnection &bus, const QString &body)
{
    if (!body.contains(u'<') && !body.contains(u'>') && !body.contains(u'&'))
        return body;
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(service, path, interface, u"GetCapabilities"_s),
        QDBus::Block, static_cast<int>(DesktopNotifier::callTimeout.count()));
    // A service that does not tell is taken to read markup, as nearly all do.
    const bool readsMarkup = reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || reply.arguments().constFirst().toStringList().contains(u"body-markup"_s);
    if (!readsMarkup)
        return body;
    QString escaped = body;
    escaped.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
    return escaped;
}

} // namespace

CORVANE_LOGGING_CATEGORY(lcCorvaneNotification, "CorvaneNotification", "CORVANE_NOTIFICATION_DEBUG")

QString userMessage(DesktopNotificationError error)
{
    switch (error) {
    case DesktopNotificationError::NoNotificationService:
        return u"No notification service is running on the desktop session bus."_s;
    case DesktopNotificationError::Rejected:
        return u"The desktop notification service refused the notification."_s;
    }
    return {};
}

DesktopNotifier DesktopNotifier::forSessionBus()
{
    return DesktopNotifier(QDBusConnection::sessionBus());
}

DesktopNotifier::DesktopNotifier(std::optional<QDBusConnection> bus)
{
    if (bus && bus->isConnected())
        m_bus = std::move(bus);
}

std::expected<DesktopNotificationDelivery, DesktopNotificationError> DesktopNotifier::post(
    const DesktopNotification &notification) const
{
    if (!m_bus) {
        qCInfo(lcCorvaneNotification).noquote() << notification.title + u": "_s + notification.body;
        return DesktopNotificationDelivery::PrintedToConsole;
    }

    // A D-Bus string ends at a NUL: the characters after one would be lost.
    const auto carried = [](QString text) { return text.remove(QChar(0)); };
    QVariantMap hints{ { u"x-corvane-id"_s, notification.identifier } };
    if (notification.playsSound)
        hints.insert(u"sound-name"_s, messageSound);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // service's default).
    // The summary is plain text to every service; only the body may be read as markup.
    call << QString(applicationName) << 0u << QString() << carried(notification.title)
         << bodyFor(*m_bus, carried(notification.body)) << QStringList() << hints << -1;
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, static_cast<int>(callTimeout.count()));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return DesktopNotificationDelivery::Shown;

    const QString errorName = reply.errorName();
    qCWarning(lcCorvaneNotification) << "notification" << notification.identifier << "not shown:" << errorName;
    if (errorName == QDBusError::errorString(QDBusError::ServiceUnknown)
        || errorName == QDBusError::errorString(QDBusError::NoReply)
        || errorName == QDBusError::errorString(QDBusError::Timeout)
        || errorName == QDBusError::errorString(QDBusError::Disconnected))
        return std::unexpected(DesktopNotificationError::NoNotificationService);
    return std::unexpected(DesktopNotificationError::Rejected);
}
