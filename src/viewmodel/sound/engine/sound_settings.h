#pragma once

#include <QString>

// The user's sound settings (Preferences::soundEnabled, soundVolume and spaceFieldBed: written by the
// settings screen, read afresh on every call here).
struct SoundSettings {
    bool enabled = true; // sound cues on
    double volume = 0.7; // master volume, 0 to 1
    bool bed = false; // the ambient bed under the new-chat stage on

    // Field by field; the volume by numeric equality.
    bool operator==(const SoundSettings &) const = default;

    // Each reader falls back to the default when nothing (or nothing of its type) is stored.
    static bool storedSoundEnabled();
    // Clamped to 0...1; a stored value that is not a finite number reads as the default.
    static double storedSoundVolume();
    static bool storedBedEnabled();
    static SoundSettings stored();
};
