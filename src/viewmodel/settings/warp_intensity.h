#pragma once

#include <QString>

#include <optional>

// The new-chat backdrop's intensity, chosen in the settings; stored by name
// (Preferences::warpIntensity). The sound engine plays the seismic charge louder the stronger it is.
enum class NewChatWarpIntensity { Classic, Dense, Hyperspace, Supernova };

namespace NewChatWarp {

std::optional<NewChatWarpIntensity> intensityFromRawValue(const QString &raw);
QString rawValue(NewChatWarpIntensity intensity);
// The stored intensity; classic when nothing or an unknown name is stored.
NewChatWarpIntensity storedIntensity();

} // namespace NewChatWarp
