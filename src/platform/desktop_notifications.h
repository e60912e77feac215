#pragma once

#include "model/logging_category.h"

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <expected>
#include <optional>

// Diagnostics of the desktop notifications, printed under [CorvaneNotification].
CORVANE_DECLARE_LOGGING_CATEGORY(lcCorvaneNotification)

// One notification as the user sees it.
struct DesktopNotification {
    // Our own id of the notification. The notification service has no string ids, so it travels as
    // the vendor hint "x-corvane-id".
    QString identifier;
    QString title;
    // Plain text; for a service that reads the body as markup, "<", ">" and "&" go as entities. A NUL
    // (which no D-Bus string carries) is left out of the title and the body.
    QString body;
    // Ask the service for its usual sound for a new message.
    bool playsSound = true;

    bool operator==(const DesktopNotification &) const = default;
};

enum class DesktopNotificationDelivery {
    Shown, // the notification service took it
    PrintedToConsole, // there is no session bus; a console line stands in for it
};

enum class DesktopNotificationError {
    NoNotificationService, // nothing owns org.freedesktop.Notifications on the bus, or it did not answer
    Rejected, // the service answered with an error
};
QString userMessage(DesktopNotificationError error);

// Posts notifications through org.freedesktop.Notifications on a D-Bus connection, the session bus in
// the app. Without a bus each notification becomes one console line under [CorvaneNotification]
// and nothing else. Copyable; post() may be called from any thread and blocks it for at most
// callTimeout.
class DesktopNotifier
{
public:
    static constexpr std::chrono::milliseconds callTimeout{ 5000 };
    static constexpr QLatin1StringView applicationName{ "Corvane" };

    // The session bus when the process has one, else the console.
    static DesktopNotifier forSessionBus();
    // No bus (std::nullopt, or a connection that is not connected): the console.
    explicit DesktopNotifier(std::optional<QDBusConnection> bus);

    bool hasBus() const { return m_bus.has_value(); }

    std::expected<DesktopNotificationDelivery, DesktopNotificationError> post(
        const DesktopNotification &notification) const;

private:
    std::optional<QDBusConnection> m_bus;
};
