#pragma once

#include "platform/audio/cues/corvane_sound_cue.h"
#include "platform/audio/sound_output.h"
#include "platform/clock.h"
#include "viewmodel/settings/warp_intensity.h"
#include "viewmodel/sound/engine/sound_settings.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

// The application's one sound engine: the short cues of a conversation, the completion chime, the
// seismic charge of a sent message's lift-off and the ambient bed with its cockpit chatter under
// the new-chat stage. A cue is synthesized once per process into 48 kHz stereo buffers, off the GUI
// thread, when it is first wanted: a one-shot asked for before its buffer is ready plays once it is
// (if that is within half a second), the bed starts once its buffer is ready, and the charge is
// made when a space field begins (a stage a message may lift off from is on screen), so nothing is
// synthesized at start that the first screen does not play. Playback only hands prepared buffers to
// the output. Everything here runs on the GUI thread; every delay goes through the clock.
class CorvaneSoundtrack final : public QObject
{
    Q_OBJECT
public:
    using Renderer = std::function<RenderedCue(CorvaneSoundCue cue, double sampleRate)>;

    static constexpr double sampleRate = 48000;
    static constexpr float fullBedLevel = 0.075f;

    // The instance of the process, made on first use over the system clock and the audio device.
    static CorvaneSoundtrack &shared();

    CorvaneSoundtrack(
        Clock &clock, std::unique_ptr<SoundOutput> output, Renderer renderer = {}, QObject *parent = nullptr);
    ~CorvaneSoundtrack() override;

    // How long a one-shot asked for before its buffer was ready may wait for it.
    static constexpr std::chrono::milliseconds pendingPlayLimit{ 500 };

    // Renders every cue not rendered or asked for yet, in the preparation order.
    void prepareBuffers();
    // A one-shot cue at a volume (1 is the cue's own level); silent while sound is off. A cue not
    // rendered yet is rendered now and plays when ready, unless that takes longer than
    // pendingPlayLimit.
    void play(CorvaneSoundCue cue, float volume);
    // The chime of one finished answer: once per identity, and not within 0.9 s of the last one.
    void playCompletionChime(const QString &identity);
    // The charge of a sent message's lift-off, louder the stronger the stage's warp.
    void playSeismicCharge(NewChatWarpIntensity intensity);
    // The settings screen's preview of the charge.
    void previewSeismicCharge();

    // A view starts or stops holding a space field: the bed sounds while at least one is held and
    // the user has it on.
    void beginSpaceField();
    void endSpaceField();

    // The application became active or resigned (the bed sounds only while it is active).
    void setApplicationActive(bool active);

    // Ends the rendering and closes the audio device, for the end of the process: everything after
    // this is silent.
    void shutDown();

    // What the engine holds, for tests and the settings screen.
    bool hasBuffer(CorvaneSoundCue cue) const { return m_buffers.contains(cue); }
    bool isBedPlaying() const { return m_isBedPlaying; }
    float bedVolume() const { return m_playerVolumes[SoundOutput::bedPlayer]; }
    float playerVolume(int player) const { return m_playerVolumes[size_t(player)]; }
    int spaceFieldHolders() const { return m_spaceFieldHolders; }
    bool isSeismicDucking() const { return m_isSeismicDucking; }
    bool isCockpitChatterRunning() const { return m_cockpitTask.isActive(); }

Q_SIGNALS:
    // A cue's buffer is ready (the bed's included).
    void bufferPrepared(CorvaneSoundCue cue);

private:
    // Asks the render thread for the cue's buffer, once per cue; the thread starts with the first.
    void requestBuffer(CorvaneSoundCue cue);
    struct RenderQueue;
    bool ensureEngineRunning();
    void scheduleOn(int player, CorvaneSoundCue cue, float volume, bool looping);
    void setPlayerVolume(int player, float volume);
    void storeBuffer(CorvaneSoundCue cue, SoundOutput::Buffer buffer);
    void handleDefaultsChange();
    void handleEngineConfigurationChange();
    void stopRendering();

    // The bed (corvane_soundtrack_bed.cpp).
    bool bedShouldSound() const;
    void refreshSpaceFieldBed(double fadeSeconds);
    void setBedLevel(float target, double fadeSeconds);
    void stopBed();
    void duckBedForSeismic();
    void startCockpitChatter();
    void stopCockpitChatter();
    void scheduleChirp(std::chrono::milliseconds wait, int generation);

    Clock &m_clock;
    std::unique_ptr<SoundOutput> m_output;
    Renderer m_renderer;
    QHash<CorvaneSoundCue, SoundOutput::Buffer> m_buffers;
    std::array<float, SoundOutput::playerCount> m_playerVolumes{ 1, 1, 1, 1, 1, 1, 1, 1 };
    int m_nextOneShotVoice = 0;
    bool m_hasConnectedNodes = false;
    QThread *m_renderThread = nullptr;
    std::shared_ptr<RenderQueue> m_renderQueue;
    QSet<CorvaneSoundCue> m_requestedBuffers;
    struct PendingPlay {
        CorvaneSoundCue cue;
        float volume;
        std::chrono::milliseconds askedAt;
    };
    QList<PendingPlay> m_pendingPlays;
    std::optional<std::chrono::milliseconds> m_previewAskedAt; // a preview of the charge waits for it

    bool m_isBedPlaying = false;
    int m_spaceFieldHolders = 0;
    int m_spaceFieldGeneration = 0;
    TimerHandle m_bedRampTask;
    TimerHandle m_bedRetireTask;
    TimerHandle m_cockpitTask;
    int m_cockpitGeneration = 0;
    TimerHandle m_seismicDuckTask;
    bool m_isSeismicDucking = false;
    QRandomGenerator m_random{ QRandomGenerator::securelySeeded() };

    bool m_isApplicationActive = false;
    std::optional<std::chrono::milliseconds> m_lastCompletionChimeAt;
    QSet<QString> m_chimedCompletionIdentities;
    SoundSettings m_lastKnownSettings;
};
