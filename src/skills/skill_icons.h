#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The icon every view draws for a skill: its own picture, or a symbol chosen from its slug.
namespace SkillIcons {

// The stored path of the computer-use skill's picture (a local image file); unset by default.
inline constexpr QLatin1StringView computerUseIconPathKey{ "tarnwick.skills.computerUseIconPath" };

// The symbol of a skill without a picture, from its slug as it is (no trimming or case folding):
// "desktopcomputer", "chevron.left.slash.chevron.right", "paintpalette", "cloud", "photo" or
// "sparkles".
QString fallbackSymbolName(const QString &slug);

// The computer-use skill's local picture, for a slug that names that skill, when the configured
// file exists; none otherwise.
std::optional<QUrl> localSkillIconURL(const QString &slug);

} // namespace SkillIcons
