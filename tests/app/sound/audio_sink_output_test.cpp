#include "app/sound/audio_sink_output.h"
#include "app/sound/cue_synthesis.h"
#include "pulse_null_sink.h"

#include <QSemaphore>

#include <gtest/gtest.h>

TEST(AudioSinkOutput, PlaysACueThroughARealSinkWithoutHoldingUpTheCaller)
{
    PulseNullSink sink;
    ASSERT_TRUE(sink.started);
    AudioSinkOutput output;
    const auto cue = std::make_shared<const RenderedCue>(CueSynthesis::renderMessageSend(48000));

    // Hold the audio thread: nothing the caller does may wait for it.
    QSemaphore held;
    QObject onAudioThread;
    onAudioThread.moveToThread(output.audioThread());
    QMetaObject::invokeMethod(&onAudioThread, [&] { held.acquire(); });
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(output.ensureRunning());
        output.setMasterVolume(0.7f);
        output.setPlayerVolume(0, 0.32f);
        output.schedule(0, cue, false);
    }
    EXPECT_EQ(output.mixedFrames(), 0);
    held.release();

    // The device pulls the mix, the cue sounds through it once, then silence follows.
    ASSERT_TRUE(waitUntil([&] { return output.audibleFrames() >= cue->frameCount(); }))
        << output.mixedFrames() << " frames mixed, " << output.audibleFrames() << " audible";
    const qint64 audible = output.audibleFrames();
    const qint64 mixed = output.mixedFrames();
    ASSERT_TRUE(waitUntil([&] { return output.mixedFrames() > mixed + 48000 / 4; }));
    EXPECT_LT(output.audibleFrames(), audible + 48000 / 4);
    EXPECT_TRUE(output.ensureRunning());

    // A looping buffer keeps sounding until stopped.
    output.schedule(SoundOutput::bedPlayer, cue, true);
    ASSERT_TRUE(waitUntil([&] { return output.audibleFrames() > audible + 3 * cue->frameCount(); }));
    output.stopAll();
    QMetaObject::invokeMethod(
        &onAudioThread, [] {}, Qt::BlockingQueuedConnection);
    const qint64 stopped = output.audibleFrames();
    EXPECT_TRUE(output.ensureRunning());
    ASSERT_TRUE(waitUntil([&] { return output.mixedFrames() > mixed + 48000; }));
    EXPECT_EQ(output.audibleFrames(), stopped);
    onAudioThread.moveToThread(QThread::currentThread());
}
