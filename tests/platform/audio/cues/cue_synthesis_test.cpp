#include "platform/audio/cues/cue_synthesis.h"
#include "platform/audio/cues/synthesis_kit.h"

#include <QCryptographicHash>

#include <cmath>
#include <gtest/gtest.h>

using namespace SynthesisKit;

namespace {

// Both channels' samples as bytes, hashed: pins every sample of a render (with this system's
// single-precision maths library).
QByteArray checksum(const RenderedCue &cue)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(cue.left.data()), qsizetype(cue.left.size() * 4)));
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(cue.right.data()), qsizetype(cue.right.size() * 4)));
    return hash.result().toHex().left(16);
}

float peak(const RenderedCue &cue)
{
    float result = 0;
    for (const auto *channel : { &cue.left, &cue.right }) {
        for (const float x : *channel)
            result = std::max(result, std::fabs(x));
    }
    return result;
}

struct CueCase {
    const char *name;
    CorvaneSoundCue cue;
    qsizetype frames;
    const char *checksum;
};

class RenderedCues : public testing::TestWithParam<CueCase>
{
};

} // namespace

TEST_P(RenderedCues, At48kHz_HaveTheirLengthPeakAndSamples)
{
    const RenderedCue cue = CueSynthesis::renderCue(GetParam().cue, 48000);
    EXPECT_EQ(cue.sampleRate, 48000);
    ASSERT_EQ(cue.frameCount(), GetParam().frames);
    ASSERT_EQ(cue.right.size(), cue.left.size());
    EXPECT_NEAR(peak(cue), 0.95f, 1e-6f);
    EXPECT_EQ(checksum(cue), QByteArray(GetParam().checksum));
}

INSTANTIATE_TEST_SUITE_P(Cues, RenderedCues,
    testing::Values(CueCase{ "SeismicCharge", CorvaneSoundCue::seismicCharge, 213120, "d318903ca846606f" },
        CueCase{ "MessageSend", CorvaneSoundCue::messageSend, 20160, "dba19d926d9582ca" },
        CueCase{ "ResponseComplete", CorvaneSoundCue::responseComplete, 72000, "e90355d4eb5559ae" },
        CueCase{ "RunStopped", CorvaneSoundCue::runStopped, 20160, "6ea380ac0ca1e5a4" },
        CueCase{ "SpaceFieldArrival", CorvaneSoundCue::spaceFieldArrival, 163200, "42c633259ad7bb28" },
        CueCase{ "SpaceFieldBed", CorvaneSoundCue::spaceFieldBed, 384000, "3afe489bc80652f3" },
        CueCase{ "CockpitTelemetry", CorvaneSoundCue::cockpitTelemetry, 20160, "9c1a5321e26cdebf" },
        CueCase{ "CockpitRelay", CorvaneSoundCue::cockpitRelay, 14400, "7ca02560d1c36089" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CueSynthesis, RenderingAgain_GivesTheSameSamples)
{
    // Sources and filters start afresh on every render, whatever rendered before.
    const RenderedCue first = CueSynthesis::renderMessageSend(48000);
    (void)CueSynthesis::renderCockpitRelay(48000);
    EXPECT_EQ(CueSynthesis::renderMessageSend(48000), first);
}

TEST(CueSynthesis, SeismicCharge_DetonatesOutOfTrueSilence)
{
    const RenderedCue cue = CueSynthesis::renderSeismicCharge(48000);
    EXPECT_EQ(cue.left[0], 0.0f);
    EXPECT_EQ(cue.right[0], 0.0f);
    for (qsizetype j = 50640; j <= 69119; ++j) {
        ASSERT_EQ(cue.left[size_t(j)], 0.0f) << j;
        ASSERT_EQ(cue.right[size_t(j)], 0.0f) << j;
    }
    EXPECT_NE(cue.left[50639], 0.0f);
    EXPECT_NE(cue.left[69120 + 100], 0.0f);
    // Only the charge differs between the channels; the detonation is the same on both.
    EXPECT_NE(cue.left[48000 / 2], cue.right[48000 / 2]);
    EXPECT_EQ(cue.left[96000], cue.right[96000]);
}

TEST(CueSynthesis, SpaceFieldBed_LoopsWithoutAStep)
{
    const RenderedCue bed = CueSynthesis::renderSpaceFieldBed(48000);
    for (const auto *channel : { &bed.left, &bed.right }) {
        // The join is no larger a step than the loop's own steps from sample to sample.
        float largestStep = 0;
        for (size_t j = 1; j < channel->size(); ++j)
            largestStep = std::max(largestStep, std::fabs((*channel)[j] - (*channel)[j - 1]));
        EXPECT_LE(std::fabs(channel->front() - channel->back()), largestStep);
        EXPECT_LT(std::fabs(channel->front() - channel->back()), 0.05f);
    }
}

TEST(CueSynthesis, SpaceFieldArrival_EndsInSilenceBeforeItsHighPass)
{
    // The fade ends at 3.35 s, so the last 0.05 s hold only the high-pass's decay: far below
    // the peak and falling.
    const RenderedCue cue = CueSynthesis::renderSpaceFieldArrival(48000);
    const size_t fadeEnd = 3.35 * 48000;
    for (const auto *channel : { &cue.left, &cue.right }) {
        float tail = 0;
        for (size_t j = fadeEnd + 10; j < channel->size(); ++j)
            tail = std::max(tail, std::fabs((*channel)[j]));
        EXPECT_LT(tail, 0.01f);
    }
}

TEST(SynthesisKit, SampleCount_IsAtLeastOneAndRoundsHalvesAway)
{
    EXPECT_EQ(sampleCount(0.42, 48000), 20160);
    EXPECT_EQ(sampleCount(0.001, 100), 1);
    EXPECT_EQ(sampleCount(0.5, 5), 3); // 2.5 rounds up
    EXPECT_EQ(CueSynthesis::renderRunStopped(1).frameCount(), 1);
}

TEST(SynthesisKit, CutoffClamp_KeepsFiltersBelowTheirLimit)
{
    EXPECT_EQ(clampCutoff(4200, 4000), 1880.0f);
    EXPECT_EQ(clampCutoff(1000, 4000), 1000.0f);
    EXPECT_EQ(clampCutoff(5, 4000), 12.0f);
    EXPECT_EQ(clampCutoff(12, 20), 9.4f); // even the 12 Hz floor stays under 0.47 × the rate
    // Every cue renders at a rate where most of its cutoffs are clamped.
    for (const CorvaneSoundCue cue : allCases<CorvaneSoundCue>()) {
        const RenderedCue rendered = CueSynthesis::renderCue(cue, 4000);
        for (const float x : rendered.left)
            ASSERT_TRUE(std::isfinite(x)) << rawValue(cue).toStdString();
    }
}

TEST(SynthesisKit, NoiseSource_IsSeededAndInRange)
{
    NoiseSource a(0xC0FFEE);
    NoiseSource b(0xC0FFEE);
    for (int i = 0; i < 10000; ++i) {
        const float x = a.next();
        ASSERT_EQ(x, b.next());
        ASSERT_GE(x, -1.0f);
        ASSERT_LT(x, 1.0f);
    }
}

TEST(SynthesisKit, Normalisation_LeavesANearSilentRenderAlone)
{
    RenderedCue quiet{ { 0.0001f, -0.00005f }, { 0.0f, 0.0f }, 48000 };
    normalizePeak(quiet);
    EXPECT_EQ(quiet.left[0], 0.0001f);
    RenderedCue loud{ { 0.5f, -0.25f }, { 0.1f, 0.0f }, 48000 };
    normalizePeak(loud);
    EXPECT_FLOAT_EQ(loud.left[0], 0.95f);
    EXPECT_FLOAT_EQ(loud.right[0], 0.19f);
}

TEST(SynthesisKit, FoldLoopTail_CrossfadesTheTailIntoTheStart)
{
    std::vector<float> samples{ 0, 0, 0, 0, 0, 0, 1, 1 };
    CueSynthesis::foldLoopTail(samples, 2, 1); // fold 2 of 8
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_EQ(samples[0], 1.0f); // the start continues the removed tail
    EXPECT_NEAR(samples[1], std::cos(3.1415925f / 4), 1e-6);

    std::vector<float> tooShort{ 1, 2, 3, 4, 5 };
    CueSynthesis::foldLoopTail(tooShort, 3, 1); // 3 ≥ 5 − 3: left alone
    EXPECT_EQ(tooShort, (std::vector<float>{ 1, 2, 3, 4, 5 }));
    CueSynthesis::foldLoopTail(tooShort, 0.1, 1); // rounds to 0: left alone
    EXPECT_EQ(tooShort.size(), 5u);
}
