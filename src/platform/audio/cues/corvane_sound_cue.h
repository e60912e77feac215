#pragma once

#include "model/raw_enum.h"

#include <QHashFunctions>
#include <QList>

// The sounds of the application, all synthesized in code. Raw values are the case names; the
// declaration order is the order the renderers and the engine index them by.
enum class CorvaneSoundCue {
    seismicCharge, // the charge of a sent message's lift-off, 4.44 s
    messageSend, // a message sent or a run steered, 0.42 s
    responseComplete, // the completion chime, 1.5 s
    runStopped, // a run stopped, 0.42 s
    spaceFieldArrival, // the arrival of the new-chat stage's space field, 3.4 s
    spaceFieldBed, // the ambient 8 s loop under the new-chat stage (never a one-shot)
    cockpitTelemetry, // a soft chirp over the bed, 0.42 s
    cockpitRelay, // a relay click over the bed, 0.3 s
};

template <> struct RawEnumTraits<CorvaneSoundCue> {
    static constexpr std::array<std::pair<CorvaneSoundCue, QStringView>, 8> values{ {
        { CorvaneSoundCue::seismicCharge, u"seismicCharge" },
        { CorvaneSoundCue::messageSend, u"messageSend" },
        { CorvaneSoundCue::responseComplete, u"responseComplete" },
        { CorvaneSoundCue::runStopped, u"runStopped" },
        { CorvaneSoundCue::spaceFieldArrival, u"spaceFieldArrival" },
        { CorvaneSoundCue::spaceFieldBed, u"spaceFieldBed" },
        { CorvaneSoundCue::cockpitTelemetry, u"cockpitTelemetry" },
        { CorvaneSoundCue::cockpitRelay, u"cockpitRelay" },
    } };
};

inline size_t qHash(CorvaneSoundCue cue, size_t seed = 0) noexcept
{
    return ::qHash(int(cue), seed);
}

namespace SoundCueTable {

// The level a cue is played at before the caller's volume (the bed has none: it is never a
// one-shot).
float oneShotGain(CorvaneSoundCue cue);

// The order buffers are prepared in: the charge, the send cue and the chime first, then the rest
// in declaration order.
QList<CorvaneSoundCue> preparationOrder();

} // namespace SoundCueTable
