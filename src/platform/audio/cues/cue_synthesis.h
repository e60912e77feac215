#pragma once

#include "platform/audio/cues/corvane_sound_cue.h"
#include "platform/audio/rendered_cue.h"

// The renderers of the cues: pure functions of the sample rate, with fixed noise seeds and zeroed
// filters, so that each cue is the same bit for bit on every render. Any thread.
namespace CueSynthesis {

RenderedCue renderSeismicCharge(double sampleRate);
RenderedCue renderMessageSend(double sampleRate);
RenderedCue renderResponseComplete(double sampleRate);
RenderedCue renderRunStopped(double sampleRate);
RenderedCue renderSpaceFieldArrival(double sampleRate);
RenderedCue renderSpaceFieldBed(double sampleRate);
RenderedCue renderCockpitTelemetry(double sampleRate);
RenderedCue renderCockpitRelay(double sampleRate);

RenderedCue renderCue(CorvaneSoundCue cue, double sampleRate);

// Crossfades the last `crossfade` seconds of a channel into its start and drops them, so the end
// joins the start; leaves the channel alone when it is not more than twice that long.
void foldLoopTail(std::vector<float> &samples, double crossfade, double sampleRate);

} // namespace CueSynthesis
