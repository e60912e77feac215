#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// The icons of the applications a computer-use step names ("Clicked in Files"). A name with a dot is
// an application id (a desktop entry's file name, "org.gnome.Nautilus"); a plain name is matched,
// without regard to case, against the names of the running applications: the processes whose
// program a desktop entry starts, walked in process order, the first match deciding; failing that
// the name is tried as an application id. Icons come from the entry's Icon key: an absolute image
// path, or an image of that name in the hicolor theme or the pixmaps folder of the data folders.
// Found icons are kept process-wide (96 of them); a name not found is looked up again next time.
namespace ApplicationIcons {

// The pixel side of an icon: 16 points on a display of up to twice the density.
inline constexpr int iconPixels = 32;
inline constexpr qsizetype cacheLimit = 96;

// The cached icon of a name, without looking it up.
std::optional<QImage> cachedIcon(const QString &name);

// Looks the name up and caches a found icon. Reads desktop entries, /proc and image files: call it
// off the GUI thread.
std::optional<QImage> findIcon(const QString &name);

// One application as its desktop entry describes it.
struct DesktopEntry {
    QString id; // the file name without ".desktop"
    QString name; // Name
    QString icon; // Icon: a path or a theme icon name
    QString program; // the file name of the program that Exec (or TryExec) starts
    bool operator==(const DesktopEntry &) const = default;
};

// The [Desktop Entry] group of an entry's text; nothing when it is not an application's.
std::optional<DesktopEntry> parseDesktopEntry(const QString &id, const QString &text);

} // namespace ApplicationIcons
