#include "platform/audio/audio_sink_output.h"
#include "platform/audio/cues/cue_synthesis.h"
#include "test_environment.h"
#include "viewmodel/sound/engine/corvane_soundtrack.h"
#include "wait_until.h"

#include <gtest/gtest.h>

// With no sound server at all, nothing sounds and nothing fails.
TEST(AudioSinkOutput, WithoutAnAudioDevice_StaysSilentAndHarmless)
{
    const QString home = TestEnvironment::scratchHome();
    qputenv("PULSE_SERVER", "unix:" + home.toUtf8() + "/no-such-server");
    qputenv("PULSE_CLIENTCONFIG",
        TestEnvironment::writeFile(home + QStringLiteral("/client.conf"), "autospawn = no\n").toUtf8());

    auto output = std::make_unique<AudioSinkOutput>();
    AudioSinkOutput *device = output.get();
    EXPECT_TRUE(device->ensureRunning()); // not known yet
    device->schedule(0, std::make_shared<const RenderedCue>(CueSynthesis::renderRunStopped(48000)), false);
    ASSERT_TRUE(waitUntil([&] { return !device->ensureRunning(); }));

    CorvaneSoundtrack soundtrack(Clock::system(), std::move(output));
    soundtrack.prepareBuffers();
    ASSERT_TRUE(
        waitUntil([&] { return soundtrack.hasBuffer(CorvaneSoundCue::responseComplete); }, std::chrono::seconds(30)));
    soundtrack.play(CorvaneSoundCue::messageSend, 1.0f);
    soundtrack.playCompletionChime(QStringLiteral("answer"));
    soundtrack.playSeismicCharge(NewChatWarpIntensity::Dense);
    EXPECT_EQ(device->mixedFrames(), 0);
}
