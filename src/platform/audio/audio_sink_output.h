#pragma once

#include "model/logging_category.h"
#include "platform/audio/sound_output.h"

#include <QThread>

#include <atomic>

// Audio output problems, under [CorvaneSoundtrack].
CORVANE_DECLARE_LOGGING_CATEGORY(lcCorvaneSoundtrack)

class AudioEngineWorker;

// The players over a QAudioSink on the default output device, driven from a thread of its own: the
// device, its start and the mixing live there; the GUI thread only posts to it and never waits.
// The device is held only while something plays: once every cue has ended and no loop runs, it is
// closed (so the system can let it idle), and ensureRunning() opens it again for the next cue.
// With no audio device every call is harmless and nothing sounds.
class AudioSinkOutput final : public SoundOutput
{
    Q_OBJECT
public:
    explicit AudioSinkOutput(QObject *parent = nullptr);
    ~AudioSinkOutput() override;

    bool ensureRunning() override;
    void setMasterVolume(float volume) override;
    void setPlayerVolume(int player, float volume) override;
    void schedule(int player, Buffer buffer, bool looping) override;
    void stop(int player) override;
    void stopAll() override;

    // For tests and diagnostics, from any thread: frames the device has pulled, and those in which
    // some player sounded.
    qint64 mixedFrames() const;
    qint64 audibleFrames() const;
    // The thread the device is driven from.
    QThread *audioThread() { return &m_thread; }

private:
    template <typename Work> void post(Work work);

    QThread m_thread;
    AudioEngineWorker *m_worker = nullptr;
    // Set by the audio thread when the device cannot be had or fails; cleared by a good start.
    std::shared_ptr<std::atomic<bool>> m_unavailable = std::make_shared<std::atomic<bool>>(false);
};
