#pragma once

#include "platform/audio/sound_output.h"

#include <array>
#include <atomic>

// The mix the audio device is fed: the players' buffers at their volumes, times the master volume,
// as interleaved stereo 32-bit float at the buffers' rate. Lives on the audio thread, which both
// changes the players and takes the mix; between cues it gives silence, and it says when no player
// sounds, so that the device can be let go.
class VoiceMixer final
{
public:
    void setMasterVolume(float volume) { m_masterVolume = volume; }
    void setPlayerVolume(int player, float volume);
    void schedule(int player, SoundOutput::Buffer buffer, bool looping);
    void stop(int player);
    void stopAll();

    // Frames handed to the device so far, and those of them in which some player sounded: what a
    // test reads from another thread to see that sound reached the device.
    qint64 mixedFrames() const { return m_mixedFrames.load(std::memory_order_relaxed); }
    qint64 audibleFrames() const { return m_audibleFrames.load(std::memory_order_relaxed); }

    // Whether no player has anything to play (every cue ended or was stopped, no loop runs).
    bool isSilent() const;

    // Mixes `frameCount` frames into `out` (interleaved left, right).
    void mix(float *out, qsizetype frameCount);

private:
    struct Voice {
        SoundOutput::Buffer buffer;
        qsizetype position = 0;
        bool looping = false;
        float volume = 1.0f;
    };

    std::array<Voice, SoundOutput::playerCount> m_voices;
    float m_masterVolume = 1.0f;
    std::atomic<qint64> m_mixedFrames{ 0 };
    std::atomic<qint64> m_audibleFrames{ 0 };
};
