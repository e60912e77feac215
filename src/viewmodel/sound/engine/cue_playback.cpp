#include "viewmodel/sound/engine/cue_playback.h"

#include <cmath>

namespace CuePlayback {

void playCue(CorvaneSoundtrack &soundtrack, const QString &cue, double volume)
{
    const std::optional<CorvaneSoundCue> known = fromRawValue<CorvaneSoundCue>(cue);
    if (!known)
        return;
    soundtrack.play(*known, std::isfinite(volume) ? float(std::max(volume, 0.0)) : 0.0f);
}

void playSeismicCharge(CorvaneSoundtrack &soundtrack, const QString &intensity)
{
    soundtrack.playSeismicCharge(NewChatWarp::intensityFromRawValue(intensity).value_or(NewChatWarpIntensity::Classic));
}

} // namespace CuePlayback
