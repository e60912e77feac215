#include "platform/audio/cues/cue_synthesis.h"
#include "platform/audio/cues/synthesis_kit.h"

using namespace SynthesisKit;

namespace CueSynthesis {

RenderedCue renderMessageSend(double rate)
{
    RenderedCue cue = silentCue(0.42, rate);
    NoiseSource airNoise(0x2BADC0DE);
    NoiseSource tickNoise(0xC0FFEE);
    StateVariableFilter airLeft;
    StateVariableFilter airRight;
    StateVariableFilter tick;
    float phase = 0.0f;
    for (qsizetype j = 0; j < cue.frameCount(); ++j) {
        const float t = sampleTime(j, rate);
        if (t < 0.075f) {
            // A band of air rising from 620 Hz, a little wider on the right.
            const float p = t / 0.075f;
            const float base = 620.0f + 2400.0f * p;
            const float d = 0.05f * (1.0f - p);
            const float q = 2.2f + 3.0f * p;
            const float amplitude = std::pow(p, 2.1f) * 0.9f * 1.5f / std::sqrt(q);
            const float leftBand = airLeft.bandPass(airNoise.next(), base * (1.0f - d), q, rate);
            const float rightBand = airRight.bandPass(airNoise.next(), base * (1.0f + d), q, rate);
            cue.left[j] += leftBand * amplitude;
            cue.right[j] += rightBand * amplitude;
            continue;
        }
        const float tau = t - 0.075f;
        phase += (118.0f + 220.0f * std::exp(-tau / 0.045f)) * twoPi / float(rate);
        const float toneEnvelope = std::exp(-tau / 0.085f) * smoothRamp(tau / 0.0025f);
        const float tone = (std::sin(phase) + 0.3f * std::sin(2.0f * phase)) * toneEnvelope * 0.8f;
        const float low = tick.lowPass(tickNoise.next(), 900.0f + 1400.0f * std::exp(-tau / 0.05f), 0.7f, rate);
        const float tickEnvelope = std::exp(-tau / 0.085f) * smoothRamp(tau / 0.004f);
        const float both = tone + low * tickEnvelope * 1.6f;
        cue.left[j] += both;
        cue.right[j] += both;
    }
    highPassAndNormalize(cue, 40.0f);
    return cue;
}

// One note of the chime: a struck partial with two decaying overtones.
struct ChimePartials {
    float fundamental;
    float second; // × 2.01
    float third; // × 3.02
};

static float chimeNote(float tau, ChimePartials omega, float decay)
{
    return smoothRamp(tau / 0.005f) * std::exp(-tau / decay)
        * (std::sin(omega.fundamental * tau) + 0.22f * std::exp(-tau / 0.22f) * std::sin(omega.second * tau)
            + 0.08f * std::exp(-tau / 0.12f) * std::sin(omega.third * tau))
        * 0.42f;
}

RenderedCue renderResponseComplete(double rate)
{
    RenderedCue cue = silentCue(1.5, rate);
    NoiseSource breathNoise(0xBE115000);
    StateVariableFilter breath;
    for (qsizetype j = 0; j < cue.frameCount(); ++j) {
        const float t = sampleTime(j, rate);
        const float first = chimeNote(t, { 4142.2524f, 8325.928f, 12509.603f }, 0.52f); // E5
        cue.left[j] += first;
        cue.right[j] += 0.84f * first;
        if (const float tau = t - 0.115f; tau >= 0.0f) {
            const float second = chimeNote(tau, { 6206.342f, 12474.747f, 18743.152f }, 0.66f); // B5
            cue.left[j] += 0.84f * second;
            cue.right[j] += second;
        }
        const float band = breath.bandPass(breathNoise.next(), 1700.0f, 1.1f, rate);
        const float air = band * std::exp(-t / 0.2f) * smoothRamp(t / 0.012f) * 0.3f;
        cue.left[j] += air;
        cue.right[j] += air;
    }
    highPassAndNormalize(cue, 60.0f);
    return cue;
}

RenderedCue renderRunStopped(double rate)
{
    RenderedCue cue = silentCue(0.42, rate);
    NoiseSource thudNoise(0x57090000);
    StateVariableFilter thudFilter;
    float phase = 0.0f;
    for (qsizetype j = 0; j < cue.frameCount(); ++j) {
        const float t = sampleTime(j, rate);
        const float d = std::exp(-t / 0.055f);
        phase += (96.0f + 210.0f * d) * twoPi / float(rate);
        const float tone
            = (std::sin(phase) + 0.22f * std::sin(2.0f * phase)) * std::exp(-t / 0.1f) * smoothRamp(t / 0.003f) * 0.75f;
        const float low = thudFilter.lowPass(thudNoise.next(), 420.0f, 0.7f, rate);
        const float thud = low * d * smoothRamp(t / 0.002f) * 2.6f;
        cue.left[j] = tone + thud;
        cue.right[j] = tone + thud;
    }
    highPassAndNormalize(cue, 45.0f);
    return cue;
}

RenderedCue renderCockpitTelemetry(double rate)
{
    struct Blip {
        float start;
        float omega;
        float left;
        float right;
    };
    static constexpr Blip blips[] = { { 0.0f, 13150.706f, 1.0f, 0.7f }, { 0.075f, 14759.201f, 0.7f, 1.0f } };
    RenderedCue cue = silentCue(0.42, rate);
    NoiseSource tickNoise(0xDA5B0A2D);
    StateVariableFilter tick;
    for (qsizetype j = 0; j < cue.frameCount(); ++j) {
        const float t = sampleTime(j, rate);
        for (const Blip &blip : blips) {
            const float tau = t - blip.start;
            if (tau < 0.0f || tau >= 0.2f)
                continue;
            const float v = std::sin(blip.omega * tau) * std::exp(-tau / 0.028f) * smoothRamp(tau / 0.0018f);
            cue.left[j] += blip.left * v;
            cue.right[j] += blip.right * v;
        }
        const float band = tick.bandPass(tickNoise.next(), 3100.0f, 1.4f, rate);
        const float n = band * std::exp(-t / 0.006f) * smoothRamp(t / 0.0003f) * 0.5f;
        cue.left[j] += n;
        cue.right[j] += 0.8f * n;
    }
    highPassAndNormalize(cue, 200.0f);
    return cue;
}

RenderedCue renderCockpitRelay(double rate)
{
    RenderedCue cue = silentCue(0.3, rate);
    NoiseSource noise(0xC10CC10C);
    StateVariableFilter contact;
    StateVariableFilter body;
    for (qsizetype j = 0; j < cue.frameCount(); ++j) {
        const float t = sampleTime(j, rate);
        const float contactBand = contact.bandPass(noise.next(), 1450.0f, 1.9f, rate);
        const float a = contactBand * std::exp(-t / 0.009f) * smoothRamp(t / 0.0004f) * 1.1f;
        // The second click's filter runs from the start so that it rings in when the click lands.
        const float bodyBand = body.bandPass(noise.next(), 360.0f, 1.2f, rate);
        const float tau = t - 0.006f;
        const float b = tau >= 0.0f ? bodyBand * std::exp(-tau / 0.03f) * smoothRamp(tau / 0.0012f) * 0.9f : 0.0f;
        cue.left[j] = a + b;
        cue.right[j] = 0.7f * a + 0.85f * b;
    }
    highPassAndNormalize(cue, 120.0f);
    return cue;
}

RenderedCue renderCue(CorvaneSoundCue cue, double sampleRate)
{
    switch (cue) {
    case CorvaneSoundCue::seismicCharge:
        return renderSeismicCharge(sampleRate);
    case CorvaneSoundCue::messageSend:
        return renderMessageSend(sampleRate);
    case CorvaneSoundCue::responseComplete:
        return renderResponseComplete(sampleRate);
    case CorvaneSoundCue::runStopped:
        return renderRunStopped(sampleRate);
    case CorvaneSoundCue::spaceFieldArrival:
        return renderSpaceFieldArrival(sampleRate);
    case CorvaneSoundCue::spaceFieldBed:
        return renderSpaceFieldBed(sampleRate);
    case CorvaneSoundCue::cockpitTelemetry:
        return renderCockpitTelemetry(sampleRate);
    case CorvaneSoundCue::cockpitRelay:
        return renderCockpitRelay(sampleRate);
    }
    return {};
}

} // namespace CueSynthesis
