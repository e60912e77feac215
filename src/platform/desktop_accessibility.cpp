#include "platform/desktop_accessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace DesktopAccessibility {

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString interfaceNamespace = u"org.gnome.desktop.interface"_s;
const QString animationsKey = u"enable-animations"_s;

// The portal wraps the value in one or two variants, depending on its version.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Listens for the portal's change signal; lives as a child of the caller's context.
class ChangeListener : public QObject
{
    Q_OBJECT
public:
    ChangeListener(QObject *context, std::function<void(bool)> answer)
        : QObject(context)
        , m_answer(std::move(answer))
    { }
    std::function<void(bool)> m_answer;

public Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
    {
        if (group != interfaceNamespace || key != animationsKey)
            return;
        const QVariant enabled = unwrapped(value.variant());
        if (enabled.typeId() == QMetaType::Bool)
            m_answer(!enabled.toBool());
    }
};

} // namespace

void followReducedMotion(QObject *context, std::function<void(bool reduceMotion)> answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto *listener = new ChangeListener(context, answer);
    bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, listener,
        SLOT(settingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    read << interfaceNamespace << animationsKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), listener);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, listener, [answer](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError())
            return;
        const QVariant enabled = unwrapped(reply.value().variant());
        if (enabled.typeId() == QMetaType::Bool)
            answer(!enabled.toBool());
    });
}

} // namespace DesktopAccessibility

#include "desktop_accessibility.moc"
