#pragma once

#include <QString>

class CorvaneSoundtrack;
class NewChatSpaceField;

// The sounds the window asks for by name, played by a soundtrack: a cue by its raw name
// ("messageSend", "runStopped") and the seismic charge by the raw name of the new-chat warp
// intensity ("classic", "dense", "hyperspace", "supernova"). GUI thread.
namespace CuePlayback {

// A name that is no cue plays nothing; a volume that is no number plays silently.
void playCue(CorvaneSoundtrack &soundtrack, const QString &cue, double volume);
// An intensity that is not one of the four plays the classic charge.
void playSeismicCharge(CorvaneSoundtrack &soundtrack, const QString &intensity);
// The soundtrack holds the space field as long as the new-chat stage does, from the holds already
// taken on.
void followSpaceField(CorvaneSoundtrack &soundtrack, NewChatSpaceField &field);

} // namespace CuePlayback
