#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "ui/newchat/new_chat_space_field.h"
#include "viewmodel/sound/engine/corvane_soundtrack.h"
#include "viewmodel/sound/engine/cue_playback.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QCoreApplication>

#include <atomic>
#include <future>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The players as the engine drives them: what each was last given, at what volume.
class RecordingOutput final : public SoundOutput
{
public:
    struct Scheduled {
        int player;
        qsizetype frames;
        bool looping;
        float volume;
    };

    bool ensureRunning() override
    {
        ++starts;
        return available;
    }
    void setMasterVolume(float volume) override { masterVolumes.append(volume); }
    void setPlayerVolume(int player, float volume) override { volumes[size_t(player)] = volume; }
    void schedule(int player, Buffer buffer, bool looping) override
    {
        scheduled.append({ player, buffer->frameCount(), looping, volumes[size_t(player)] });
        playing[size_t(player)] = true;
    }
    void stop(int player) override { playing[size_t(player)] = false; }
    void stopAll() override
    {
        ++stopAllCount;
        playing.fill(false);
    }

    bool available = true;
    int starts = 0;
    int stopAllCount = 0;
    QList<float> masterVolumes;
    std::array<float, playerCount> volumes{};
    std::array<bool, playerCount> playing{};
    QList<Scheduled> scheduled;
};

// Each cue's stand-in buffer has a length of its own, so a schedule names its cue.
qsizetype framesOf(CorvaneSoundCue cue)
{
    return 100 + int(cue);
}

RenderedCue standIn(CorvaneSoundCue cue, double rate)
{
    const auto frames = size_t(framesOf(cue));
    return { std::vector<float>(frames, 0.5f), std::vector<float>(frames, 0.5f), rate };
}

class Soundtrack : public testing::Test
{
protected:
    Soundtrack()
    {
        auto recording = std::make_unique<RecordingOutput>();
        output = recording.get();
        soundtrack = std::make_unique<CorvaneSoundtrack>(clock, std::move(recording), &standIn);
        soundtrack->setApplicationActive(true);
    }

    void prepare()
    {
        soundtrack->prepareBuffers();
        ASSERT_TRUE(waitUntil([&] {
            for (const CorvaneSoundCue cue : allCases<CorvaneSoundCue>()) {
                if (!soundtrack->hasBuffer(cue))
                    return false;
            }
            return true;
        }));
    }

    static void setDefault(const QString &key, const QVariant &value)
    {
        UserDefaults::setValue(key, value);
        QCoreApplication::processEvents();
    }

    QList<CorvaneSoundCue> scheduledCues() const
    {
        QList<CorvaneSoundCue> cues;
        for (const auto &entry : output->scheduled)
            cues.append(CorvaneSoundCue(entry.frames - 100));
        return cues;
    }

    VirtualClock clock;
    RecordingOutput *output = nullptr;
    std::unique_ptr<CorvaneSoundtrack> soundtrack;
};

} // namespace

TEST_F(Soundtrack, OneShots_RotateThroughSixVoices_AndCapTheirVolume)
{
    prepare();
    soundtrack->play(CorvaneSoundCue::messageSend, 4.0f);
    soundtrack->play(CorvaneSoundCue::messageSend, 0.72f);
    soundtrack->play(CorvaneSoundCue::runStopped, 1.0f);
    soundtrack->play(CorvaneSoundCue::responseComplete, 1.0f);
    soundtrack->play(CorvaneSoundCue::cockpitRelay, 1.0f);
    soundtrack->play(CorvaneSoundCue::cockpitTelemetry, 1.0f);
    soundtrack->play(CorvaneSoundCue::spaceFieldArrival, 1.0f);
    ASSERT_EQ(output->scheduled.size(), 7);
    const QList<int> players{ 0, 1, 2, 3, 4, 5, 0 }; // the seventh cuts off the first
    const QList<float> volumes{ 1.0f, 0.32f * 0.72f, 0.26f, 0.30f, 0.11f, 0.05f, 0.20f };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(output->scheduled[i].player, players[i]) << i;
        EXPECT_FLOAT_EQ(output->scheduled[i].volume, volumes[i]) << i;
        EXPECT_FALSE(output->scheduled[i].looping);
    }
}

TEST_F(Soundtrack, Play_IsSilentForTheBedWithSoundOffOrWithoutAnOutput)
{
    prepare();
    soundtrack->play(CorvaneSoundCue::spaceFieldBed, 1.0f);
    output->available = false;
    soundtrack->play(CorvaneSoundCue::messageSend, 1.0f);
    output->available = true;
    setDefault(Preferences::soundEnabled.key, false);
    soundtrack->play(CorvaneSoundCue::messageSend, 1.0f);
    EXPECT_TRUE(output->scheduled.isEmpty());
    setDefault(Preferences::soundEnabled.key, true);
    soundtrack->play(CorvaneSoundCue::messageSend, 1.0f);
    EXPECT_EQ(scheduledCues(), QList{ CorvaneSoundCue::messageSend });
}

// Nothing is synthesized until it is wanted: a one-shot asked for before its buffer is made plays
// once it is, unless that took longer than half a second.
TEST_F(Soundtrack, Play_BeforeItsBufferIsMade_PlaysOnceItIsReady)
{
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    auto renders = std::make_shared<std::atomic_int>(0);
    auto recording = std::make_unique<RecordingOutput>();
    RecordingOutput *played = recording.get();
    CorvaneSoundtrack lazy(clock, std::move(recording), [gate, renders](CorvaneSoundCue cue, double rate) {
        gate.wait();
        ++*renders;
        return standIn(cue, rate);
    });
    lazy.play(CorvaneSoundCue::messageSend, 1.0f);
    lazy.play(CorvaneSoundCue::runStopped, 1.0f);
    lazy.play(CorvaneSoundCue::messageSend, 0.5f);
    EXPECT_TRUE(played->scheduled.isEmpty());
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return lazy.hasBuffer(CorvaneSoundCue::runStopped); }));
    ASSERT_EQ(played->scheduled.size(), 3);
    EXPECT_EQ(played->scheduled[0].frames, framesOf(CorvaneSoundCue::messageSend));
    EXPECT_EQ(played->scheduled[1].frames, framesOf(CorvaneSoundCue::messageSend));
    EXPECT_EQ(played->scheduled[2].frames, framesOf(CorvaneSoundCue::runStopped));
    EXPECT_EQ(*renders, 2) << "each cue once, and only the cues asked for";

    // Asked for, then ready too late to be the answer to what asked.
    std::promise<void> slowRelease;
    std::shared_future<void> slowGate = slowRelease.get_future().share();
    auto slowRecording = std::make_unique<RecordingOutput>();
    RecordingOutput *slowPlayed = slowRecording.get();
    CorvaneSoundtrack slow(clock, std::move(slowRecording), [slowGate](CorvaneSoundCue cue, double rate) {
        slowGate.wait();
        return standIn(cue, rate);
    });
    slow.play(CorvaneSoundCue::responseComplete, 1.0f);
    clock.advance(CorvaneSoundtrack::pendingPlayLimit + 1ms);
    slowRelease.set_value();
    ASSERT_TRUE(waitUntil([&] { return slow.hasBuffer(CorvaneSoundCue::responseComplete); }));
    EXPECT_TRUE(slowPlayed->scheduled.isEmpty());
    slow.play(CorvaneSoundCue::responseComplete, 1.0f);
    EXPECT_EQ(slowPlayed->scheduled.size(), 1) << "ready now: played at once";
}

TEST_F(Soundtrack, CompletionChime_ChimesOncePerIdentityAndNotTwiceWithin900ms)
{
    prepare();
    soundtrack->playCompletionChime(u"  answer-1\n"_s);
    soundtrack->playCompletionChime(u"answer-1"_s); // the same answer
    soundtrack->playCompletionChime(u"   "_s);
    clock.advance(500ms);
    soundtrack->playCompletionChime(u"answer-2"_s); // too soon: recorded, never chimes
    EXPECT_EQ(output->scheduled.size(), 1);
    clock.advance(1s);
    soundtrack->playCompletionChime(u"answer-2"_s);
    EXPECT_EQ(output->scheduled.size(), 1);
    soundtrack->playCompletionChime(u"answer-3"_s);
    EXPECT_EQ(scheduledCues(), (QList{ CorvaneSoundCue::responseComplete, CorvaneSoundCue::responseComplete }));

    // With sound off the identity is still recorded.
    setDefault(Preferences::soundEnabled.key, false);
    clock.advance(1s);
    soundtrack->playCompletionChime(u"answer-4"_s);
    setDefault(Preferences::soundEnabled.key, true);
    clock.advance(1s);
    soundtrack->playCompletionChime(u"answer-4"_s);
    EXPECT_EQ(output->scheduled.size(), 2);
}

TEST_F(Soundtrack, CompletionChime_The513thIdentityForgetsTheOthers)
{
    prepare();
    for (int i = 0; i < 513; ++i) {
        soundtrack->playCompletionChime(u"answer-%1"_s.arg(i));
        clock.advance(1s);
    }
    EXPECT_EQ(output->scheduled.size(), 513);
    soundtrack->playCompletionChime(u"answer-0"_s); // forgotten: chimes again
    soundtrack->playCompletionChime(u"answer-512"_s);
    EXPECT_EQ(output->scheduled.size(), 514);
}

TEST_F(Soundtrack, SeismicCharge_PlaysAtItsIntensityOrFallsBackToTheSendCue)
{
    soundtrack->playSeismicCharge(NewChatWarpIntensity::Supernova); // before its buffer
    EXPECT_TRUE(output->scheduled.isEmpty()); // and before the send cue's: silent
    prepare();
    const std::pair<NewChatWarpIntensity, float> intensities[]
        = { { NewChatWarpIntensity::Classic, 0.8f }, { NewChatWarpIntensity::Dense, 0.84f },
              { NewChatWarpIntensity::Hyperspace, 0.912f }, { NewChatWarpIntensity::Supernova, 1.0f } };
    for (const auto &[intensity, volume] : intensities) {
        soundtrack->playSeismicCharge(intensity);
        EXPECT_EQ(output->scheduled.last().player, SoundOutput::seismicPlayer);
        EXPECT_FLOAT_EQ(output->scheduled.last().volume, volume);
    }
    EXPECT_TRUE(soundtrack->isSeismicDucking());

    soundtrack->previewSeismicCharge();
    EXPECT_FLOAT_EQ(output->scheduled.last().volume, 0.8f);

    setDefault(Preferences::soundEnabled.key, false);
    clock.advance(3s);
    const qsizetype before = output->scheduled.size();
    soundtrack->playSeismicCharge(NewChatWarpIntensity::Classic);
    soundtrack->previewSeismicCharge();
    EXPECT_EQ(output->scheduled.size(), before);
    EXPECT_FALSE(soundtrack->isSeismicDucking());
}

TEST_F(Soundtrack, SeismicCharge_BeforeItIsRendered_PlaysTheSendCue)
{
    // A renderer that has only the send cue.
    auto recording = std::make_unique<RecordingOutput>();
    RecordingOutput *partial = recording.get();
    CorvaneSoundtrack early(clock, std::move(recording), [](CorvaneSoundCue cue, double rate) {
        return cue == CorvaneSoundCue::messageSend ? standIn(cue, rate) : RenderedCue{};
    });
    early.prepareBuffers();
    ASSERT_TRUE(waitUntil([&] { return early.hasBuffer(CorvaneSoundCue::messageSend); }));
    early.playSeismicCharge(NewChatWarpIntensity::Classic);
    ASSERT_EQ(partial->scheduled.size(), 1);
    EXPECT_EQ(partial->scheduled[0].frames, framesOf(CorvaneSoundCue::messageSend));
    EXPECT_FLOAT_EQ(partial->scheduled[0].volume, 0.32f);
    EXPECT_FALSE(early.isSeismicDucking());
}

TEST_F(Soundtrack, Settings_TheMasterVolumeFollowsOnlyASoundSetting)
{
    prepare();
    soundtrack->play(CorvaneSoundCue::messageSend, 1.0f);
    const qsizetype before = output->masterVolumes.size();
    setDefault(u"tarnwick.notifications.enabled"_s, false);
    EXPECT_EQ(output->masterVolumes.size(), before);
    setDefault(Preferences::soundVolume.key, 0.25);
    EXPECT_EQ(output->masterVolumes.last(), 0.25f);
    setDefault(Preferences::soundVolume.key, 7.0); // clamped
    EXPECT_EQ(output->masterVolumes.last(), 1.0f);
    setDefault(Preferences::soundVolume.key, u"nan"_s); // not a volume: the default
    EXPECT_EQ(output->masterVolumes.last(), 0.7f);
    setDefault(Preferences::soundEnabled.key, false);
    EXPECT_EQ(output->masterVolumes.last(), 0.0f);
}

TEST_F(Soundtrack, Bed_FadesInWhenSwitchedOnWhileAFieldIsHeld)
{
    prepare();
    soundtrack->beginSpaceField();
    clock.advance(5s);
    EXPECT_FALSE(soundtrack->isBedPlaying()); // the setting is off
    setDefault(Preferences::spaceFieldBed.key, true);
    EXPECT_TRUE(soundtrack->isBedPlaying());
    EXPECT_EQ(output->scheduled.last().player, SoundOutput::bedPlayer);
    EXPECT_TRUE(output->scheduled.last().looping);
    EXPECT_EQ(output->scheduled.last().volume, 0.0f);
    clock.advance(35 * 16ms);
    EXPECT_LT(soundtrack->bedVolume(), CorvaneSoundtrack::fullBedLevel);
    clock.advance(16ms); // 0.6 s: 36 steps
    EXPECT_FLOAT_EQ(soundtrack->bedVolume(), CorvaneSoundtrack::fullBedLevel);
    EXPECT_TRUE(soundtrack->isCockpitChatterRunning());
}

TEST_F(Soundtrack, Bed_StaysThroughAQuickStageChangeAndRetiresHalfASecondAfterTheLast)
{
    setDefault(Preferences::spaceFieldBed.key, true);
    prepare();
    soundtrack->beginSpaceField();
    soundtrack->beginSpaceField();
    clock.advance(3s);
    soundtrack->endSpaceField(); // one of two holders
    soundtrack->endSpaceField();
    clock.advance(400ms);
    soundtrack->beginSpaceField(); // within 0.5 s: no retirement, no dip
    clock.advance(5s);
    EXPECT_FLOAT_EQ(soundtrack->bedVolume(), CorvaneSoundtrack::fullBedLevel);

    soundtrack->endSpaceField();
    soundtrack->endSpaceField(); // without a matching begin: stays at 0
    EXPECT_EQ(soundtrack->spaceFieldHolders(), 0);
    clock.advance(499ms);
    EXPECT_FLOAT_EQ(soundtrack->bedVolume(), CorvaneSoundtrack::fullBedLevel);
    clock.advance(1ms + 1040ms);
    EXPECT_TRUE(soundtrack->isBedPlaying()); // 66 steps take 1,056 ms
    clock.advance(100ms);
    EXPECT_FALSE(soundtrack->isBedPlaying());
    EXPECT_FALSE(output->playing[SoundOutput::bedPlayer]);
    EXPECT_FALSE(soundtrack->isCockpitChatterRunning());
}

TEST_F(Soundtrack, Bed_FollowsTheApplicationsActivation)
{
    setDefault(Preferences::spaceFieldBed.key, true);
    prepare();
    soundtrack->beginSpaceField();
    clock.advance(3s);
    soundtrack->setApplicationActive(false);
    clock.advance(27 * 16ms); // 0.45 s
    EXPECT_FALSE(soundtrack->isBedPlaying());
    soundtrack->setApplicationActive(true);
    clock.advance(83 * 16ms);
    EXPECT_LT(soundtrack->bedVolume(), CorvaneSoundtrack::fullBedLevel);
    clock.advance(16ms); // 1.4 s: 84 steps
    EXPECT_FLOAT_EQ(soundtrack->bedVolume(), CorvaneSoundtrack::fullBedLevel);
}

TEST_F(Soundtrack, SeismicDuck_BringsTheBedBackOnlyForAFieldBegunDuringIt)
{
    setDefault(Preferences::spaceFieldBed.key, true);
    prepare();
    soundtrack->beginSpaceField();
    clock.advance(3s);
    soundtrack->playSeismicCharge(NewChatWarpIntensity::Classic);
    EXPECT_FALSE(soundtrack->isCockpitChatterRunning());
    clock.advance(45 * 16ms); // 0.75 s
    EXPECT_FALSE(soundtrack->isBedPlaying());
    clock.advance(3s);
    EXPECT_FALSE(soundtrack->isSeismicDucking());
    EXPECT_FALSE(soundtrack->isBedPlaying()); // the same field: silent until the next event

    // The stage closes and a new one opens during a second charge's duck.
    soundtrack->playSeismicCharge(NewChatWarpIntensity::Classic);
    soundtrack->endSpaceField();
    clock.advance(1s);
    soundtrack->beginSpaceField();
    EXPECT_FALSE(soundtrack->isBedPlaying());
    clock.advance(1640ms);
    EXPECT_TRUE(soundtrack->isBedPlaying());
    clock.advance(2400ms);
    EXPECT_FLOAT_EQ(soundtrack->bedVolume(), CorvaneSoundtrack::fullBedLevel);
}

TEST_F(Soundtrack, CockpitChatter_ChirpsOverTheBedAtItsLevel)
{
    setDefault(Preferences::spaceFieldBed.key, true);
    prepare();
    soundtrack->beginSpaceField();
    clock.advance(11s + 16ms); // the first chirp comes 6 to 11 s in, once the bed is full
    QList<CorvaneSoundCue> chirps = scheduledCues();
    chirps.removeAll(CorvaneSoundCue::spaceFieldBed);
    ASSERT_EQ(chirps.size(), 1);
    EXPECT_TRUE(chirps[0] == CorvaneSoundCue::cockpitTelemetry || chirps[0] == CorvaneSoundCue::cockpitRelay);
    EXPECT_FLOAT_EQ(output->scheduled.last().volume, SoundCueTable::oneShotGain(chirps[0]));
    clock.advance(17s);
    EXPECT_GE(output->scheduled.size(), 3);

    setDefault(Preferences::spaceFieldBed.key, false);
    const qsizetype before = output->scheduled.size();
    clock.advance(60s);
    EXPECT_EQ(output->scheduled.size(), before);
    EXPECT_FALSE(soundtrack->isCockpitChatterRunning());
}

TEST_F(Soundtrack, OutputDeviceChange_RestartsAPlayingBed)
{
    setDefault(Preferences::spaceFieldBed.key, true);
    prepare();
    Q_EMIT output->configurationChanged(); // nothing plays: nothing restarts
    EXPECT_EQ(output->stopAllCount, 1);
    EXPECT_TRUE(output->scheduled.isEmpty());

    soundtrack->beginSpaceField();
    clock.advance(3s);
    Q_EMIT output->configurationChanged();
    EXPECT_EQ(output->stopAllCount, 2);
    EXPECT_TRUE(soundtrack->isBedPlaying());
    EXPECT_EQ(output->scheduled.last().volume, 0.0f); // scheduled afresh, fading in
    clock.advance(30 * 16ms); // 0.5 s
    EXPECT_FLOAT_EQ(soundtrack->bedVolume(), CorvaneSoundtrack::fullBedLevel);
}

// The window asks by name: a cue at the caller's volume, the charge at the named intensity (the
// classic one for a name it does not know), and nothing for a name that is no cue.
TEST_F(Soundtrack, RequestsByName_PlayTheNamedSound)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    CuePlayback::playCue(*soundtrack, u"messageSend"_s, 0.72);
    CuePlayback::playCue(*soundtrack, u"runStopped"_s, 1.0);
    CuePlayback::playCue(*soundtrack, u"MessageSend"_s, 1.0);
    CuePlayback::playCue(*soundtrack, u""_s, 1.0);
    CuePlayback::playCue(*soundtrack, u"messageSend"_s, qQNaN());
    CuePlayback::playSeismicCharge(*soundtrack, u"dense"_s);
    CuePlayback::playSeismicCharge(*soundtrack, u"ludicrous"_s);

    EXPECT_EQ(scheduledCues(),
        (QList<CorvaneSoundCue>{ CorvaneSoundCue::messageSend, CorvaneSoundCue::runStopped,
            CorvaneSoundCue::messageSend, CorvaneSoundCue::seismicCharge, CorvaneSoundCue::seismicCharge }));
    QList<float> volumes;
    for (const auto &entry : output->scheduled)
        volumes.append(entry.volume);
    EXPECT_EQ(volumes, (QList<float>{ 0.32f * 0.72f, 0.26f, 0.0f, 0.84f, 0.8f }));
}

// The bed follows the new-chat stage's holds on the space field, those taken before it listened
// included.
TEST_F(Soundtrack, FollowsTheNewChatStagesSpaceField)
{
    NewChatSpaceField &field = NewChatSpaceField::instance();
    field.begin();
    CuePlayback::followSpaceField(*soundtrack, field);
    EXPECT_EQ(soundtrack->spaceFieldHolders(), 1);
    field.begin();
    EXPECT_EQ(soundtrack->spaceFieldHolders(), 2);
    field.end();
    field.end();
    EXPECT_EQ(soundtrack->spaceFieldHolders(), 0);
    EXPECT_EQ(field.holders(), 0);
}
