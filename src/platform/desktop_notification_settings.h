#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The desktop's own notification settings: a known settings program of the common Linux desktops,
// started detached with its argument list (no shell).
namespace DesktopNotificationSettings {

struct Program {
    QString executable; // the full path found on PATH
    QStringList arguments;
    bool operator==(const Program &) const = default;
};

// The first known settings program installed on PATH (searching `path` when given, else $PATH);
// none when the desktop has none of them.
std::optional<Program> find(const std::optional<QStringList> &path = std::nullopt);

// Starts the program found; false when there is none or it could not be started.
bool open();

} // namespace DesktopNotificationSettings
