// The ambient bed under the new-chat stage, its cockpit chatter and the seismic duck.
#include "viewmodel/sound/engine/corvane_soundtrack.h"

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Ramps advance 60 steps per second of fade, one step every 16 ms.
constexpr auto rampStepInterval = 16ms;

std::chrono::milliseconds seconds(double value)
{
    return std::chrono::milliseconds(std::llround(value * 1000.0));
}

} // namespace

bool CorvaneSoundtrack::bedShouldSound() const
{
    return SoundSettings::storedSoundEnabled() && SoundSettings::storedBedEnabled() && m_isApplicationActive
        && !m_isSeismicDucking && m_spaceFieldHolders > 0;
}

void CorvaneSoundtrack::refreshSpaceFieldBed(double fadeSeconds)
{
    if (bedShouldSound()) {
        setBedLevel(fullBedLevel, fadeSeconds);
        startCockpitChatter();
    } else {
        setBedLevel(0.0f, fadeSeconds);
        stopCockpitChatter();
    }
}

void CorvaneSoundtrack::beginSpaceField()
{
    m_bedRetireTask.cancel();
    m_bedRetireTask = {};
    ++m_spaceFieldHolders;
    // A stage a message may lift off from is on screen: its charge is made for the send.
    requestBuffer(CorvaneSoundCue::seismicCharge);
    if (m_spaceFieldHolders == 1) {
        ++m_spaceFieldGeneration;
        // The end of a running duck picks the bed up.
        if (m_isSeismicDucking)
            return;
        refreshSpaceFieldBed(2.8);
        return;
    }
    refreshSpaceFieldBed(2.4);
}

void CorvaneSoundtrack::endSpaceField()
{
    m_spaceFieldHolders = std::max(m_spaceFieldHolders - 1, 0);
    if (m_spaceFieldHolders != 0)
        return;
    // A stage replaced by another within 0.5 s keeps the bed without a dip.
    m_bedRetireTask.cancel();
    m_bedRetireTask = m_clock.singleShot(500ms, this, [this] {
        m_bedRetireTask = {};
        if (m_spaceFieldHolders == 0)
            refreshSpaceFieldBed(1.1);
    });
}

void CorvaneSoundtrack::stopBed()
{
    if (m_output)
        m_output->stop(SoundOutput::bedPlayer);
    setPlayerVolume(SoundOutput::bedPlayer, 0.0f);
    m_isBedPlaying = false;
}

void CorvaneSoundtrack::setBedLevel(float target, double fadeSeconds)
{
    m_bedRampTask.cancel();
    m_bedRampTask = {};
    if (target > 0.0f) {
        // The bed starts once its buffer is made (storeBuffer refreshes it).
        if (!m_buffers.contains(CorvaneSoundCue::spaceFieldBed)) {
            requestBuffer(CorvaneSoundCue::spaceFieldBed);
            return;
        }
        if (!ensureEngineRunning())
            return;
        if (!m_isBedPlaying) {
            scheduleOn(SoundOutput::bedPlayer, CorvaneSoundCue::spaceFieldBed, 0.0f, true);
            m_isBedPlaying = true;
        }
    } else if (!m_isBedPlaying) {
        return;
    }

    const float start = bedVolume();
    if (std::fabs(start - target) <= 0.0005f) {
        if (target == 0.0f && m_isBedPlaying)
            stopBed();
        return;
    }
    const int steps = std::max(1, int(fadeSeconds * 60.0));
    // A ramp cancelled midway leaves the volume where it was; the next one starts from there.
    auto step = std::make_shared<int>(0);
    m_bedRampTask = m_clock.repeating(rampStepInterval, this, [this, step, steps, start, target] {
        const int i = ++*step;
        const float u = float(i) / float(steps);
        const float s = u * u * (3.0f - 2.0f * u);
        setPlayerVolume(SoundOutput::bedPlayer, start + (target - start) * s);
        if (i < steps)
            return;
        m_bedRampTask.cancel();
        m_bedRampTask = {};
        if (target == 0.0f && m_isBedPlaying)
            stopBed();
    });
}

void CorvaneSoundtrack::duckBedForSeismic()
{
    m_isSeismicDucking = true;
    m_seismicDuckTask.cancel();
    stopCockpitChatter();
    setBedLevel(0.0f, 0.75);
    const int generation = m_spaceFieldGeneration;
    m_seismicDuckTask = m_clock.singleShot(2640ms, this, [this, generation] {
        m_seismicDuckTask = {};
        m_isSeismicDucking = false;
        // Only a space field that began during the duck brings the bed back now.
        if (m_spaceFieldGeneration != generation)
            refreshSpaceFieldBed(2.4);
    });
}

void CorvaneSoundtrack::startCockpitChatter()
{
    if (m_cockpitTask)
        return;
    const int generation = ++m_cockpitGeneration;
    scheduleChirp(seconds(6.0 + 5.0 * m_random.generateDouble()), generation);
}

void CorvaneSoundtrack::scheduleChirp(std::chrono::milliseconds wait, int generation)
{
    m_cockpitTask = m_clock.singleShot(wait, this, [this, generation] {
        // A newer loop owns the chatter.
        if (m_cockpitGeneration != generation)
            return;
        if (!bedShouldSound()) {
            m_cockpitTask = {};
            return;
        }
        const CorvaneSoundCue chirp
            = m_random.generateDouble() < 0.66 ? CorvaneSoundCue::cockpitTelemetry : CorvaneSoundCue::cockpitRelay;
        // Chirps follow the bed's fade.
        play(chirp, std::min(bedVolume() / fullBedLevel, 1.0f));
        scheduleChirp(seconds(7.0 + 10.0 * m_random.generateDouble()), generation);
    });
}

void CorvaneSoundtrack::stopCockpitChatter()
{
    m_cockpitTask.cancel();
    m_cockpitTask = {};
    ++m_cockpitGeneration;
}
