#include "viewmodel/sound/engine/sound_settings.h"

#include "platform/preferences.h"

bool SoundSettings::storedSoundEnabled()
{
    return Preferences::instance().value(Preferences::soundEnabled);
}

double SoundSettings::storedSoundVolume()
{
    // A volume that is not a number would make every mixed sample NaN: it reads as the default.
    return Preferences::instance().value(Preferences::soundVolume);
}

bool SoundSettings::storedBedEnabled()
{
    return Preferences::instance().value(Preferences::spaceFieldBed);
}

SoundSettings SoundSettings::stored()
{
    return { storedSoundEnabled(), storedSoundVolume(), storedBedEnabled() };
}
