#include "platform/desktop_notification_settings.h"

#include "platform/detached_process.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace DesktopNotificationSettings {

std::optional<Program> find(const std::optional<QStringList> &path)
{
    // GNOME, Plasma 6 and 5, Xfce, Cinnamon, MATE: each opens its notifications page.
    static const QList<std::pair<QString, QStringList>> candidates{
        { u"gnome-control-center"_s, { u"notifications"_s } },
        { u"systemsettings"_s, { u"kcm_notifications"_s } },
        { u"systemsettings5"_s, { u"kcm_notifications"_s } },
        { u"xfce4-notifyd-config"_s, {} },
        { u"cinnamon-settings"_s, { u"notifications"_s } },
        { u"mate-notification-properties"_s, {} },
    };
    for (const auto &[name, arguments] : candidates) {
        const QString executable
            = path ? QStandardPaths::findExecutable(name, *path) : QStandardPaths::findExecutable(name);
        if (!executable.isEmpty())
            return Program{ executable, arguments };
    }
    return std::nullopt;
}

bool open()
{
    const std::optional<Program> program = find();
    return program
        && DetachedProcess::start(
            { program->executable, program->arguments, QProcessEnvironment::systemEnvironment(), QString() })
               .has_value();
}

} // namespace DesktopNotificationSettings
