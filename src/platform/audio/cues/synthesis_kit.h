#pragma once

#include "platform/audio/rendered_cue.h"

#include <cmath>
#include <cstdint>

// The small kit every cue renderer is built from. All synthesis arithmetic is 32-bit float with
// the single-precision functions, so that a cue is bit-for-bit the same for a given sample rate.
namespace SynthesisKit {

inline constexpr float pi = 3.1415925f;
inline constexpr float twoPi = 6.283185f;

// max(1, duration × rate rounded half away from zero), in double precision.
qsizetype sampleCount(double duration, double sampleRate);

// A cue of `duration` seconds, both channels silent.
RenderedCue silentCue(double duration, double sampleRate);

// The time of sample j in seconds.
inline float sampleTime(qsizetype j, double sampleRate)
{
    return float(j) / float(sampleRate);
}

// Marsaglia xorshift with the xorshift64* output multiplier; values in [-1, 1).
class NoiseSource
{
public:
    explicit NoiseSource(std::uint64_t seed)
        : m_state(seed)
    { }
    float next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        const std::uint64_t product = m_state * 0x2545F4914F6CDD1DULL;
        const auto high = std::int32_t(std::uint32_t(product >> 32));
        return float(high) * 4.656613e-10f;
    }

private:
    std::uint64_t m_state;
};

// Any cutoff to what the filter can take at the rate: at least 12 Hz, at most 0.47 × the rate.
inline float clampCutoff(float cutoff, double sampleRate)
{
    const float ceiling = 0.47f * float(sampleRate);
    return std::fmin(cutoff > 12.0f ? cutoff : 12.0f, ceiling);
}

// c²(3 − 2c) of x clamped to [0, 1].
inline float smoothRamp(float x)
{
    const float c = std::fmin(std::fmax(x, 0.0f), 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// A trapezoidal state-variable filter; coefficients are worked out on every step because cutoffs
// and resonances move.
class StateVariableFilter
{
public:
    struct Output {
        float low;
        float band;
        float high;
    };
    // `cutoff` is already clamped; k = 1 / max(q, 0.05).
    Output step(float x, float cutoff, float q, double sampleRate)
    {
        const float g = std::tan(pi * cutoff / float(sampleRate));
        const float k = 1.0f / std::fmax(q, 0.05f);
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        const float a3 = g * a2;
        const float e = x - m_ic2;
        const float band = a1 * m_ic1 + a2 * e;
        const float low = m_ic2 + a2 * m_ic1 + a3 * e;
        m_ic1 = 2.0f * band - m_ic1;
        m_ic2 = 2.0f * low - m_ic2;
        return { low, band, x - k * band - low };
    }
    float lowPass(float x, float cutoff, float q, double rate)
    {
        return step(x, clampCutoff(cutoff, rate), q, rate).low;
    }
    float bandPass(float x, float cutoff, float q, double rate)
    {
        return step(x, clampCutoff(cutoff, rate), q, rate).band;
    }
    float highPass(float x, float cutoff, float q, double rate)
    {
        return step(x, clampCutoff(cutoff, rate), q, rate).high;
    }

private:
    float m_ic1 = 0.0f;
    float m_ic2 = 0.0f;
};

// One-pole high-pass state: the previous output and the previous input.
struct HighPassState {
    float previousOutput = 0.0f;
    float previousInput = 0.0f;
};

// y[n] = R(y[n−1] + x[n] − x[n−1]) with R = exp(−2π·f / rate), from `state` (zeros for a cue;
// primed for a loop). Returns the state after the last sample.
HighPassState highPassInPlace(std::vector<float> &samples, float cutoff, double sampleRate, HighPassState state = {});

// The same filter run over the samples without writing them: the state a loop's filter is primed
// with.
HighPassState highPassFinalState(const std::vector<float> &samples, float cutoff, double sampleRate);

// x ← tanh(a·x) × inverseTanh, both channels (inverseTanh is 1 / tanh(a) as the recipe gives it).
void softClip(RenderedCue &cue, float drive, float inverseTanh);

// Scales both channels so the louder peak is 0.95; a peak of 0.0001 or less is left alone.
void normalizePeak(RenderedCue &cue);

// The high-pass of both channels and the peak normalisation: the finishing chain after the soft
// clip.
void highPassAndNormalize(RenderedCue &cue, float cutoff);

} // namespace SynthesisKit
