#include "platform/audio/audio_sink_output.h"
#include "platform/audio/cues/cue_synthesis.h"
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

    // The device pulls the mix and the cue sounds through it once.
    ASSERT_TRUE(waitUntil([&] { return output.audibleFrames() >= cue->frameCount(); }))
        << output.mixedFrames() << " frames mixed, " << output.audibleFrames() << " audible";
    const qint64 audible = output.audibleFrames();

    // Once nothing plays, the output lets the device go: the sound server has no stream of ours,
    // and no more silence is written.
    ASSERT_TRUE(waitUntil([&] { return sink.streamCount() == 0; })) << output.mixedFrames() << " frames mixed";
    const qint64 mixed = output.mixedFrames();
    QMetaObject::invokeMethod(
        &onAudioThread, [] {}, Qt::BlockingQueuedConnection);
    EXPECT_EQ(output.mixedFrames(), mixed);

    // The next cue opens it again; a looping buffer keeps sounding (and the device open) until
    // stopped.
    EXPECT_TRUE(output.ensureRunning());
    output.schedule(SoundOutput::bedPlayer, cue, true);
    ASSERT_TRUE(waitUntil([&] { return output.audibleFrames() > audible + 3 * cue->frameCount(); }));
    EXPECT_EQ(sink.streamCount(), 1);
    output.stopAll();
    QMetaObject::invokeMethod(
        &onAudioThread, [] {}, Qt::BlockingQueuedConnection);
    const qint64 stopped = output.audibleFrames();
    EXPECT_TRUE(waitUntil([&] { return sink.streamCount() == 0; }));
    EXPECT_EQ(output.audibleFrames(), stopped);
    onAudioThread.moveToThread(QThread::currentThread());
}
