#include "ui/sound/cue_playback.h"

#include "ui/newchat/new_chat_space_field.h"
#include "ui/sound/corvane_soundtrack.h"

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

void followSpaceField(CorvaneSoundtrack &soundtrack, NewChatSpaceField &field)
{
    for (int held = 0; held < field.holders(); ++held)
        soundtrack.beginSpaceField();
    QObject::connect(&field, &NewChatSpaceField::began, &soundtrack, &CorvaneSoundtrack::beginSpaceField);
    QObject::connect(&field, &NewChatSpaceField::ended, &soundtrack, &CorvaneSoundtrack::endSpaceField);
}

} // namespace CuePlayback
