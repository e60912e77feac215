#include "platform/audio/cues/cue_synthesis.h"
#include "platform/audio/cues/synthesis_kit.h"

#include <array>

using namespace SynthesisKit;

namespace {

constexpr int padPartialCount = 30;

// The two drone voices of the space field.
struct PadVoice {
    float base; // Hz
    float pan;
    float phaseOffset;
    float shimmer; // Hz
    float shimmerOmega; // rad/s, the bed's angular constant for `shimmer`
    std::array<float, 3> modulationPhases; // of the amplitude modulation
};

constexpr std::array<PadVoice, 2> padVoices{ {
    { 30.5f, -0.62f, 0.0f, 2562.0f, 16097.52f, { 0.0f, 0.0f, 0.0f } },
    { 31.25f, 0.62f, 2.1f, 3010.0f, 18912.387f, { 2.1f, 3.57f, 5.46f } },
} };

// The tilt of partial n, the part of a partial's weight that does not depend on its frequency.
float partialTilt(int n)
{
    return std::pow(float(n), -0.5f) * std::exp(-float(n) / 24.0f);
}

float formantGain(float f, float centre, float width)
{
    const float x = (f - centre) / width;
    return std::exp(-(x * x));
}

// The weight of a partial at frequency f (Hz) with the given tilt: a knee at 50 Hz and body
// resonances near 165 Hz and 620 Hz.
float partialWeight(float f, float tilt)
{
    return f * f / (f * f + 2500.0f) * (1.0f + 1.55f * formantGain(f, 165.0f, 125.0f))
        * (1.0f + 0.45f * formantGain(f, 620.0f, 260.0f)) * tilt;
}

// The slow amplitude modulation of a voice (1.375, 2.625 and 3.875 Hz).
float voiceModulation(const PadVoice &voice, float t)
{
    return 1.0f + 0.105f * std::sin(8.6393795f * t + voice.modulationPhases[0])
        + 0.07f * std::sin(16.49336f * t + voice.modulationPhases[1])
        + 0.045f * std::sin(24.347342f * t + voice.modulationPhases[2]);
}

// Pan gains of a value at pan p.
float leftGain(float pan)
{
    return 1.0f - std::fmax(pan, 0.0f);
}
float rightGain(float pan)
{
    return 1.0f + std::fmin(pan, 0.0f);
}

double roundedToEighth(double hz)
{
    return double(std::llround(8.0 * hz)) / 8.0;
}

// The tonal layer of the bed, computed from t alone so that it repeats every 8 s.
RenderedCue bedTonalLayer(double rate)
{
    RenderedCue layer = silentCue(8.0, rate);
    struct Partial {
        float frequency;
        float weight;
        float phase;
    };
    std::array<std::array<Partial, padPartialCount>, 2> partials{};
    for (size_t v = 0; v < padVoices.size(); ++v) {
        const double base = roundedToEighth(padVoices[v].base);
        for (int n = 1; n <= padPartialCount; ++n) {
            const auto f = float(base * n);
            partials[v][n - 1] = { float(roundedToEighth(f)), partialWeight(f, partialTilt(n)),
                2.399963f * float(n) + padVoices[v].phaseOffset };
        }
    }
    for (qsizetype j = 0; j < layer.frameCount(); ++j) {
        const float t = sampleTime(j, rate);
        std::array<float, 2> voiceValues{};
        for (size_t v = 0; v < padVoices.size(); ++v) {
            const PadVoice &voice = padVoices[v];
            float sum = 0.0f;
            for (const Partial &partial : partials[v])
                sum += partial.weight * std::sin(twoPi * partial.frequency * t + partial.phase);
            const float shimmer = 0.02f * std::sin(voice.shimmerOmega * t + voice.phaseOffset)
                * (0.65f + 0.35f * std::sin(78.53981f * t + voice.phaseOffset));
            voiceValues[v] = shimmer + voiceModulation(voice, t) * sum;
        }
        layer.left[j] = 0.5f * voiceValues[0] + 0.19f * voiceValues[1];
        layer.right[j] = 0.19f * voiceValues[0] + 0.5f * voiceValues[1];
    }
    return layer;
}

// The noise layer of the bed, rendered 9 s long and folded to 8 s.
RenderedCue bedNoiseLayer(double rate)
{
    RenderedCue layer = silentCue(9.0, rate);
    struct Band {
        NoiseSource noise;
        float cutoff;
        float q;
        StateVariableFilter filter{};
        float next(double sampleRate) { return filter.bandPass(noise.next(), cutoff, q, sampleRate); }
    };
    Band rumble{ NoiseSource(0x1D1E0000), 100.0f, 0.8f };
    Band hiss{ NoiseSource(0x3B1ADE00), 3900.0f, 2.2f };
    Band air{ NoiseSource(0x68170DEA), 1150.0f, 0.7f };
    Band leftBody{ NoiseSource(0x0BB14A6E), 380.0f, 0.8f };
    Band rightBody{ NoiseSource(0x7A5B1C33), 402.0f, 0.8f };
    for (qsizetype j = 0; j < layer.frameCount(); ++j) {
        const float t = sampleTime(j, rate);
        const float low = rumble.next(rate) * 2.1f;
        const float hissBand = hiss.next(rate);
        const float airBand = air.next(rate);
        const float leftBand = leftBody.next(rate);
        const float rightBand = rightBody.next(rate);
        layer.left[j] = low + hissBand * 0.1f + airBand * 0.216f + leftBand * 0.85f * voiceModulation(padVoices[0], t);
        layer.right[j]
            = low + hissBand * 0.085f + airBand * 0.24f + rightBand * 0.85f * voiceModulation(padVoices[1], t);
    }
    CueSynthesis::foldLoopTail(layer.left, 1.0, rate);
    CueSynthesis::foldLoopTail(layer.right, 1.0, rate);
    return layer;
}

} // namespace

namespace CueSynthesis {

void foldLoopTail(std::vector<float> &samples, double crossfade, double sampleRate)
{
    const long long fold = std::llround(crossfade * sampleRate);
    const auto count = qsizetype(samples.size());
    if (fold <= 0 || fold >= count - fold)
        return;
    const qsizetype tail = count - qsizetype(fold);
    for (qsizetype i = 0; i < fold; ++i) {
        const float theta = (float(i) / float(fold)) * pi * 0.5f;
        samples[i] = samples[tail + i] * std::cos(theta) + samples[i] * std::sin(theta);
    }
    samples.resize(size_t(tail));
}

RenderedCue renderSpaceFieldBed(double rate)
{
    RenderedCue bed = bedTonalLayer(rate);
    const RenderedCue noise = bedNoiseLayer(rate);
    const qsizetype common = std::min(bed.frameCount(), noise.frameCount());
    for (qsizetype j = 0; j < common; ++j) {
        bed.left[j] += noise.left[j];
        bed.right[j] += noise.right[j];
    }
    softClip(bed, 1.35f, 1.144095f);
    // The high-pass starts from the state it ends in, so the loop point has no step.
    for (std::vector<float> *channel : { &bed.left, &bed.right })
        highPassInPlace(*channel, 26.0f, rate, highPassFinalState(*channel, 26.0f, rate));
    normalizePeak(bed);
    return bed;
}

RenderedCue renderSpaceFieldArrival(double rate)
{
    RenderedCue cue = silentCue(3.4, rate);
    const float sr = float(rate);
    NoiseSource pingNoise(0x50D01F17);
    NoiseSource impactNoise(0x1F0ED0CE);
    NoiseSource windLeftNoise(0x0BB14A6E);
    NoiseSource windRightNoise(0x7A5B1C33);
    StateVariableFilter ping, rise, impactLow, impactBand, windLeft, windRight, whistle;
    float risePhase = 0.0f, kickPhase = 0.0f;
    std::array<std::array<float, padPartialCount>, 2> padPhases{};
    std::array<float, 2> shimmerPhases{};
    std::array<float, padPartialCount> tilts{};
    for (int n = 1; n <= padPartialCount; ++n) {
        tilts[n - 1] = partialTilt(n);
        for (size_t v = 0; v < padVoices.size(); ++v)
            padPhases[v][n - 1] = 2.399963f * float(n) + padVoices[v].phaseOffset;
    }

    struct Ping {
        float start;
        float noiseCentre;
        float tone;
        float pan;
    };
    static constexpr Ping pings[] = { { 0.0f, 1850.0f, 214.0f, -0.55f }, { 0.085f, 1320.0f, 176.0f, 0.55f } };
    struct Bell {
        float start;
        float omega;
        float left;
        float right;
    };
    static constexpr Bell bells[] = { { 1.45f, 2463.0085f, 1.0f, 0.72f }, { 1.565f, 3690.3032f, 0.72f, 1.0f } };

    for (qsizetype j = 0; j < cue.frameCount(); ++j) {
        const float t = sampleTime(j, rate);
        float left = 0.0f;
        float right = 0.0f;

        for (const Ping &event : pings) {
            const float tau = t - event.start;
            if (tau < 0.0f || tau >= 0.06f)
                continue;
            const float band = ping.bandPass(pingNoise.next(), event.noiseCentre, 1.6f, rate);
            const float v
                = 0.22f * std::sin(twoPi * event.tone * tau) * std::exp(-tau / 0.028f) * smoothRamp(tau / 0.001f)
                + 0.9f * band * std::exp(-tau / 0.011f) * smoothRamp(tau / 0.0004f);
            left += v * leftGain(event.pan);
            right += v * rightGain(event.pan);
        }

        if (const float p = (t - 0.13f) / 0.42f; p > 0.0f && p < 1.0f) {
            const float f = 180.0f * std::pow(5.0f, std::pow(p, 1.3f));
            risePhase += twoPi * f / sr;
            const float tremolo = 0.62f + 0.38f * std::sin((26.0f + 54.0f * p) * twoPi * t);
            const float harmonics = (std::sin(risePhase) + 0.5f * std::sin(2.0f * risePhase)
                                        + 0.28f * std::sin(3.0f * risePhase) + 0.16f * std::sin(4.0f * risePhase))
                * 0.52f;
            const float band = rise.bandPass(pingNoise.next(), 2.4f * f, 1.5f, rate);
            const float value = (tremolo * harmonics * 0.5f + band * 1.3f * tremolo) * std::pow(p, 0.8f)
                * (1.0f - std::pow(p, 6.0f)) * 0.5f;
            left += value;
            right += 0.92f * value;
        }

        if (const float tau = t - 0.55f; tau >= 0.0f) {
            const float glide = smoothRamp(tau / 1.15f);
            const float u = std::fmax(tau - 0.9f, 0.0f);
            const float pitch = 0.58f + 0.42f * glide + 0.035f * std::exp(-u / 0.45f) * std::sin(5.654866f * u);
            const float modulation = 1.0f + 0.3f * std::exp(-2.0f * tau) * std::sin(11.938051f * tau)
                + 0.16f * std::exp(-tau / 0.9f) * std::sin(20.73451f * tau + 1.1f);

            kickPhase += twoPi * (46.0f + 26.0f * std::exp(-tau / 0.07f)) / sr;
            const float kick = std::tanh(2.2f * std::sin(kickPhase));
            const float low
                = impactLow.lowPass(impactNoise.next(), 240.0f + 3400.0f * std::exp(-tau / 0.055f), 0.7f, rate);
            const float band = impactBand.bandPass(impactNoise.next(), 520.0f, 1.1f, rate);
            const float impact = 2.7f * smoothRamp(tau / 0.0022f) * std::exp(-tau / 0.16f) * low
                + 0.62f * smoothRamp(tau / 0.004f) * std::exp(-tau / 0.3f) * kick
                + 1.5f * smoothRamp(tau / 0.0018f) * std::exp(-tau / 0.075f) * band;
            left += impact;
            right += impact;

            for (size_t v = 0; v < padVoices.size(); ++v) {
                const PadVoice &voice = padVoices[v];
                const float fv = voice.base * pitch;
                float sum = 0.0f;
                for (int n = 1; n <= padPartialCount; ++n) {
                    padPhases[v][n - 1] += twoPi * fv * float(n) / sr;
                    sum += partialWeight(fv * float(n), tilts[n - 1]) * std::sin(padPhases[v][n - 1]);
                }
                shimmerPhases[v] += twoPi * voice.shimmer * pitch / sr;
                const float flutter = 0.7f + 0.3f * std::sin(voice.phaseOffset + 69.115036f * tau);
                const float out = (0.32f * sum + flutter * std::sin(shimmerPhases[v]) * (0.055f + 0.075f * glide))
                    * smoothRamp(tau / 0.09f) * modulation;
                left += 0.7f * out * leftGain(voice.pan);
                right += 0.7f * out * rightGain(voice.pan);
            }

            const float windLevel = (0.5f + 0.5f * glide) * smoothRamp(tau / 0.12f) * modulation;
            const float windCutoff = 300.0f + 900.0f * glide;
            const float windLeftBand = windLeft.bandPass(windLeftNoise.next(), windCutoff, 0.75f, rate);
            const float windRightBand = windRight.bandPass(windRightNoise.next(), 1.06f * windCutoff, 0.75f, rate);
            const float whistleBand = whistle.bandPass(impactNoise.next(), 2200.0f + 2400.0f * glide, 2.6f, rate);
            left += 0.9f * windLevel * windLeftBand + 0.5f * glide * whistleBand;
            right += 0.9f * windLevel * windRightBand + 0.43f * glide * whistleBand;
        }

        for (const Bell &bell : bells) {
            const float tau = t - bell.start;
            if (tau < 0.0f || tau >= 0.5f)
                continue;
            const float v = std::exp(-tau / 0.075f) * smoothRamp(tau / 0.004f)
                * (std::sin(bell.omega * tau) + 0.16f * std::sin(2.0f * bell.omega * tau)) * 0.14f;
            left += bell.left * v;
            right += bell.right * v;
        }

        const float fade = 1.0f - smoothRamp((t - 1.9f) / 1.45f);
        cue.left[j] = left * fade;
        cue.right[j] = right * fade;
    }

    softClip(cue, 1.25f, 1.178851f);
    highPassAndNormalize(cue, 28.0f);
    return cue;
}

} // namespace CueSynthesis
