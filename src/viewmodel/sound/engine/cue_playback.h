#pragma once

#include "viewmodel/sound/engine/corvane_soundtrack.h"

#include <QString>

// The sounds the window asks for by name, played by a soundtrack: a cue by its raw name
// ("messageSend", "runStopped") and the seismic charge by the raw name of the new-chat warp
// intensity ("classic", "dense", "hyperspace", "supernova"). GUI thread.
namespace CuePlayback {

// A name that is no cue plays nothing; a volume that is no number plays silently.
void playCue(CorvaneSoundtrack &soundtrack, const QString &cue, double volume);
// An intensity that is not one of the four plays the classic charge.
void playSeismicCharge(CorvaneSoundtrack &soundtrack, const QString &intensity);
// The soundtrack holds the space field as long as the new-chat stage does, from the holds already
// taken on. The field is the stage's hold count (NewChatSpaceField, a view's): it counts holders()
// and signals each began() and ended().
template <typename SpaceField> void followSpaceField(CorvaneSoundtrack &soundtrack, SpaceField &field)
{
    for (int held = 0; held < field.holders(); ++held)
        soundtrack.beginSpaceField();
    QObject::connect(&field, &SpaceField::began, &soundtrack, &CorvaneSoundtrack::beginSpaceField);
    QObject::connect(&field, &SpaceField::ended, &soundtrack, &CorvaneSoundtrack::endSpaceField);
}

} // namespace CuePlayback
