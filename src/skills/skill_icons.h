#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The icon every view draws for a skill: its own picture, or a symbol chosen from its slug.
namespace SkillIcons {

// The symbol of a skill without a picture, from its slug as it is (no trimming or case folding):
// "desktopcomputer", "chevron.left.slash.chevron.right", "paintpalette", "cloud", "photo" or
// "sparkles".
QString fallbackSymbolName(const QString &slug);

// The largest picture file a skill's icon is read from.
inline constexpr qint64 maxIconFileBytes = 1024 * 1024;

// The picture an installed skill's metadata names, when it may be read: a regular file of at most
// maxIconFileBytes that lies inside the skill's folder once links are followed. A web address, a
// FIFO, a device, a folder or a file elsewhere gives none, so listing the skills never makes the
// application read outside the skill or from the network. Touches the file system: call it off
// the GUI thread.
std::optional<QUrl> installedSkillIconURL(const std::optional<QUrl> &declared, const QString &skillFolder);

// The computer-use skill's local picture, for a slug that names that skill, when the configured
// file is a regular file of at most maxIconFileBytes; none otherwise.
std::optional<QUrl> localSkillIconURL(const QString &slug);

} // namespace SkillIcons
