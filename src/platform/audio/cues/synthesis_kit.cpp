#include "platform/audio/cues/synthesis_kit.h"

namespace SynthesisKit {

qsizetype sampleCount(double duration, double sampleRate)
{
    const long long rounded = std::llround(duration * sampleRate);
    return qsizetype(std::max(1LL, rounded));
}

RenderedCue silentCue(double duration, double sampleRate)
{
    const qsizetype count = sampleCount(duration, sampleRate);
    return RenderedCue{ std::vector<float>(size_t(count), 0.0f), std::vector<float>(size_t(count), 0.0f), sampleRate };
}

static float highPassCoefficient(float cutoff, double sampleRate)
{
    return std::exp(-twoPi * cutoff / float(sampleRate));
}

HighPassState highPassInPlace(std::vector<float> &samples, float cutoff, double sampleRate, HighPassState state)
{
    const float r = highPassCoefficient(cutoff, sampleRate);
    for (float &sample : samples) {
        const float x = sample;
        const float y = r * (state.previousOutput + x - state.previousInput);
        sample = y;
        state = { y, x };
    }
    return state;
}

HighPassState highPassFinalState(const std::vector<float> &samples, float cutoff, double sampleRate)
{
    const float r = highPassCoefficient(cutoff, sampleRate);
    HighPassState state;
    for (const float x : samples)
        state = { r * (state.previousOutput + x - state.previousInput), x };
    return state;
}

void softClip(RenderedCue &cue, float drive, float inverseTanh)
{
    for (std::vector<float> *channel : { &cue.left, &cue.right }) {
        for (float &x : *channel)
            x = std::tanh(drive * x) * inverseTanh;
    }
}

void normalizePeak(RenderedCue &cue)
{
    float peak = 0.0f;
    for (const std::vector<float> *channel : { &cue.left, &cue.right }) {
        for (const float x : *channel)
            peak = std::fmax(peak, std::fabs(x));
    }
    if (!(peak > 0.0001f))
        return;
    const float scale = 0.95f / peak;
    for (std::vector<float> *channel : { &cue.left, &cue.right }) {
        for (float &x : *channel)
            x *= scale;
    }
}

void highPassAndNormalize(RenderedCue &cue, float cutoff)
{
    highPassInPlace(cue.left, cutoff, cue.sampleRate);
    highPassInPlace(cue.right, cutoff, cue.sampleRate);
    normalizePeak(cue);
}

} // namespace SynthesisKit
