#include "ui/sound/sound_settings.h"

#include "platform/user_defaults.h"

#include <cmath>

using namespace Qt::StringLiterals;

const QString SoundSettings::enabledKey = u"tarnwick.sound.enabled"_s;
const QString SoundSettings::volumeKey = u"tarnwick.sound.volume"_s;
const QString SoundSettings::bedKey = u"tarnwick.sound.spaceFieldBed"_s;

bool SoundSettings::storedSoundEnabled()
{
    return UserDefaults::boolValue(enabledKey, true);
}

double SoundSettings::storedSoundVolume()
{
    constexpr double fallback = 0.7;
    const std::optional<QVariant> stored = UserDefaults::value(volumeKey);
    if (!stored)
        return fallback;
    bool isNumber = false;
    const double volume = stored->toDouble(&isNumber);
    // A volume that is not a number would make every mixed sample NaN.
    if (!isNumber || !std::isfinite(volume))
        return fallback;
    return std::clamp(volume, 0.0, 1.0);
}

bool SoundSettings::storedBedEnabled()
{
    return UserDefaults::boolValue(bedKey, false);
}

SoundSettings SoundSettings::stored()
{
    return { storedSoundEnabled(), storedSoundVolume(), storedBedEnabled() };
}
