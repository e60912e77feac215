#include "platform/audio/cues/corvane_sound_cue.h"

namespace SoundCueTable {

float oneShotGain(CorvaneSoundCue cue)
{
    switch (cue) {
    case CorvaneSoundCue::seismicCharge:
        return 1.0f;
    case CorvaneSoundCue::messageSend:
        return 0.32f;
    case CorvaneSoundCue::responseComplete:
        return 0.30f;
    case CorvaneSoundCue::runStopped:
        return 0.26f;
    case CorvaneSoundCue::spaceFieldArrival:
        return 0.20f;
    case CorvaneSoundCue::spaceFieldBed:
        return 0.0f;
    case CorvaneSoundCue::cockpitTelemetry:
        return 0.05f;
    case CorvaneSoundCue::cockpitRelay:
        return 0.11f;
    }
    return 0.0f;
}

QList<CorvaneSoundCue> preparationOrder()
{
    QList<CorvaneSoundCue> order{ CorvaneSoundCue::seismicCharge, CorvaneSoundCue::messageSend,
        CorvaneSoundCue::responseComplete };
    for (const CorvaneSoundCue cue : allCases<CorvaneSoundCue>()) {
        if (!order.contains(cue))
            order.append(cue);
    }
    return order;
}

} // namespace SoundCueTable
