#include "platform/audio/cues/cue_synthesis.h"
#include "platform/audio/cues/synthesis_kit.h"

#include <array>

using namespace SynthesisKit;

namespace {

constexpr int partialCount = 48;

// The boom: a slightly stretched and jittered harmonic series on 51.44 Hz, each partial with its
// own decay.
struct BoomPartials {
    std::array<float, partialCount> frequency{};
    std::array<float, partialCount> phase{};
    std::array<float, partialCount> amplitude{};
    std::array<float, partialCount> decay{};
};

BoomPartials makeBoomPartials(double rate)
{
    BoomPartials partials;
    for (int i = 0; i < partialCount; ++i) {
        const float n = float(i + 1);
        float weight = 1.0f;
        switch (i + 1) {
        case 1:
            weight = 0.54f;
            break;
        case 3:
            weight = 0.92f;
            break;
        case 4:
            weight = 1.44f;
            break;
        case 5:
            weight = 1.38f;
            break;
        case 6:
            weight = 1.22f;
            break;
        default:
            break;
        }
        partials.frequency[i] = 51.44f * n * (1.0f + 2.2e-6f * n * n) * (1.0f + 0.00055f * std::sin(1.73f * n));
        partials.phase[i] = 2.399963f * n;
        partials.amplitude[i] = std::pow(n, -0.54f) * std::exp(-n / 70.0f) * weight;
        partials.decay[i] = std::exp(-1.0f / (float(rate) * 1.62f / (1.0f + 0.052f * n)));
    }
    return partials;
}

float clamp01(float x)
{
    return std::fmin(std::fmax(x, 0.0f), 1.0f);
}

} // namespace

namespace CueSynthesis {

RenderedCue renderSeismicCharge(double rate)
{
    RenderedCue cue = silentCue(double(4.44f), rate);
    NoiseSource g1(0x9E3779B9);
    NoiseSource g2(0x12345678);
    NoiseSource g3(0x5E15010C);
    BoomPartials boom = makeBoomPartials(rate);
    float p0 = 0.0f, p1 = 0.0f, p2 = 0.0f, p3 = 0.0f, m0 = 0.0f, m1 = 0.0f;
    StateVariableFilter chargeLeft, chargeRight, chargeLow, crack, snap, bodyA, bodyB, rumble;
    const float sr = float(rate);

    for (qsizetype j = 0; j < cue.frameCount(); ++j) {
        const float t = sampleTime(j, rate);
        float left = 0.0f;
        float right = 0.0f;

        // Thump: 104 Hz and 208 Hz.
        if (t < 0.14f) {
            const float x = (std::sin(653.45123f * t) + 0.34f * std::sin(1306.9025f * t)) * std::exp(-t / 0.038f)
                * smoothRamp(t / 0.0018f) * 0.16f;
            left += x;
            right += x;
        }

        // Charge: a sweep from 132 Hz to about 5.8 kHz that starts wide and closes to the centre.
        if (t >= 0.05f && t < 1.02f) {
            const float b = clamp01((t - 0.05f) / 0.75f);
            const float u = clamp01((t - 0.05f) / 0.97f);
            const float r = std::fmax((t - 0.88f) / 0.14f, 0.0f);
            const float rise = t >= 0.16f ? 0.22f * std::fmin((t - 0.16f) / 0.68f, 1.0f) : 0.0f;
            const float level = (0.78f * std::pow(b, 2.35f) + rise) * (1.0f - r) * (1.0f - r);
            const float g = 132.0f * std::pow(44.0f, std::pow(u, 1.85f));
            const float h = 0.012f * (1.0f - b);
            const float q = 1.4f + 7.5f * u;
            const float bandGain = 1.15f / std::sqrt(q);
            const float rollOff = 1.0f / (1.0f + g / 2600.0f);
            const float nA = g1.next();
            const float m2 = g2.next();
            const float m3 = g3.next();
            const float nR = m2 + (nA - m2) * b;
            const float leftBand = chargeLeft.bandPass(nA, g * (1.0f - h), q, rate);
            const float rightBand = chargeRight.bandPass(nR, g * (1.0f + h), q, rate);
            const float low3 = chargeLow.lowPass(m3, 260.0f + 1500.0f * u, 0.7f, rate);
            p0 += twoPi * (74.0f - 32.0f * b) / sr;
            p1 += twoPi * (1.5f * g) / sr;
            p2 += twoPi * (g * (1.0f + h)) / sr;
            p3 += twoPi * (g * (1.0f - h)) / sr;
            const float common = 0.15f * std::sin(p0) + 1.428f * low3;
            const float overtone = 0.0576f * std::sin(p1);
            left += 0.34f * level * (common + 0.8f * bandGain * leftBand + rollOff * (0.48f * std::sin(p3) + overtone));
            right
                += 0.34f * level * (common + 0.8f * bandGain * rightBand + rollOff * (0.48f * std::sin(p2) + overtone));
        }

        // Crack.
        if (const float tau = t - 1.02f; tau >= 0.0f && tau < 0.03f) {
            const float high = crack.highPass(g1.next(), 4200.0f, 0.9f, rate);
            const float x = high * std::exp(-tau / 0.0045f) * smoothRamp(tau / 0.0004f) * 0.1f;
            left += x;
            right += x;
        }

        // Detonation, out of the silence that the finishing step cuts before it.
        if (const float tau = t - 1.44f; tau >= 0.0f) {
            const float snapHigh = snap.highPass(g2.next(), 1250.0f, 0.72f, rate);
            float sum = 0.24f * smoothRamp(tau / 0.00055f) * std::exp(-tau / 0.019f) * snapHigh;

            const float bodyQ = 0.62f + 0.48f * std::fmin(tau / 1.25f, 1.0f);
            const float aBand = bodyA.bandPass(g2.next(), 520.0f + 1650.0f * std::exp(-tau / 0.52f), bodyQ, rate);
            sum += 1.56f * smoothRamp(tau / 0.006f) * std::exp(-tau / 0.82f) * aBand;
            const float bLow = bodyB.lowPass(g1.next(), 560.0f + 4800.0f * std::exp(-tau / 0.22f), 0.62f, rate);
            sum += 1.28f * smoothRamp(tau / 0.0015f) * std::exp(-tau / 0.34f) * bLow;

            const float pitch = (1.0f + 0.031f * std::exp(-tau / 0.075f))
                * (1.0f + 0.0038f * std::exp(-tau / 0.72f) * std::sin(19.792034f * tau));
            float partialSum = 0.0f;
            for (int n = 0; n < partialCount; ++n) {
                boom.phase[n] += twoPi * boom.frequency[n] * pitch / sr;
                boom.amplitude[n] *= boom.decay[n];
                partialSum += boom.amplitude[n] * std::sin(boom.phase[n]);
            }
            sum += 0.78f * smoothRamp(tau / 0.0024f) * std::tanh(1.28f * partialSum);

            m0 += twoPi * (25.72f + 3.4f * std::exp(-tau / 0.11f)) / sr;
            sum += 0.44f * smoothRamp(tau / 0.024f) * std::exp(-tau / 1.42f) * std::sin(m0);
            m1 += twoPi * 51.44f * (1.0f + 0.022f * std::exp(-tau / 0.085f)) / sr;
            const float sub = std::sin(m1);
            sum += smoothRamp(tau / 0.0035f) * std::exp(-tau / 1.08f)
                * (0.18f * sub + 0.52f * std::tanh((2.5f + 1.5f * std::exp(-tau / 0.18f)) * sub));

            const float rumbleLow = rumble.lowPass(g3.next(), 230.0f, 0.58f, rate);
            sum += 4.4f * smoothRamp(tau / 0.028f) * std::exp(-tau / 0.78f) * rumbleLow;

            sum *= 1.0f - smoothRamp((tau - 1.68f) / 0.6f);
            left += sum;
            right += sum;
        }

        cue.left[j] = left;
        cue.right[j] = right;
    }

    softClip(cue, 1.62f, 1.0815204f);
    highPassAndNormalize(cue, 20.0f);
    // The detonation starts out of true silence.
    const auto silenceStart = qsizetype(std::llround(double(1.055f) * rate));
    const auto silenceEnd = std::min(cue.frameCount(), qsizetype(std::llround(double(1.44f) * rate)));
    for (qsizetype j = silenceStart; j < silenceEnd; ++j) {
        cue.left[j] = 0.0f;
        cue.right[j] = 0.0f;
    }
    return cue;
}

} // namespace CueSynthesis
