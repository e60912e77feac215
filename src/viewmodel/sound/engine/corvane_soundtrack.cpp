#include "viewmodel/sound/engine/corvane_soundtrack.h"

#include "platform/audio/audio_sink_output.h"
#include "platform/audio/cues/cue_synthesis.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

using namespace std::chrono_literals;

CorvaneSoundtrack &CorvaneSoundtrack::shared()
{
    static CorvaneSoundtrack *const instance = [] {
        auto *soundtrack = new CorvaneSoundtrack(Clock::system(), std::make_unique<AudioSinkOutput>());
        // The audio thread and the rendering end before the application's globals go.
        if (QCoreApplication *application = QCoreApplication::instance()) {
            QObject::connect(
                application, &QCoreApplication::aboutToQuit, soundtrack, [soundtrack] { soundtrack->shutDown(); });
        }
        return soundtrack;
    }();
    return *instance;
}

CorvaneSoundtrack::CorvaneSoundtrack(
    Clock &clock, std::unique_ptr<SoundOutput> output, Renderer renderer, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_output(std::move(output))
    , m_renderer(renderer ? std::move(renderer) : Renderer(&CueSynthesis::renderCue))
    , m_lastKnownSettings(SoundSettings::stored())
{
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_isApplicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(application, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setApplicationActive(state == Qt::ApplicationActive); });
    }
    connect(&Preferences::instance(), &Preferences::changed, this, [this] { handleDefaultsChange(); });
    connect(m_output.get(), &SoundOutput::configurationChanged, this, [this] { handleEngineConfigurationChange(); });
}

CorvaneSoundtrack::~CorvaneSoundtrack()
{
    shutDown();
}

void CorvaneSoundtrack::shutDown()
{
    stopRendering();
    m_bedRampTask.cancel();
    m_bedRetireTask.cancel();
    m_cockpitTask.cancel();
    m_seismicDuckTask.cancel();
    m_output.reset();
}

// The cues the render thread is asked for, in order, and whether it should stop.
struct CorvaneSoundtrack::RenderQueue {
    QMutex mutex;
    QWaitCondition wake;
    QList<CorvaneSoundCue> cues;
    bool cancelled = false;
};

void CorvaneSoundtrack::stopRendering()
{
    if (!m_renderThread)
        return;
    {
        const QMutexLocker locker(&m_renderQueue->mutex);
        m_renderQueue->cancelled = true;
        m_renderQueue->wake.wakeAll();
    }
    m_renderThread->wait();
    delete m_renderThread;
    m_renderThread = nullptr;
}

void CorvaneSoundtrack::prepareBuffers()
{
    for (const CorvaneSoundCue cue : SoundCueTable::preparationOrder())
        requestBuffer(cue);
}

void CorvaneSoundtrack::requestBuffer(CorvaneSoundCue cue)
{
    if (m_buffers.contains(cue) || m_requestedBuffers.contains(cue) || !m_output)
        return;
    m_requestedBuffers.insert(cue);
    if (!m_renderThread) {
        m_renderQueue = std::make_shared<RenderQueue>();
        // Each finished cue comes back to the GUI thread before the next is rendered, so a short cue
        // asked for after a long one waits for that one only.
        m_renderThread = QThread::create(
            [renderer = m_renderer, queue = m_renderQueue, target = QPointer<CorvaneSoundtrack>(this)] {
                for (;;) {
                    CorvaneSoundCue cue;
                    {
                        QMutexLocker locker(&queue->mutex);
                        while (queue->cues.isEmpty() && !queue->cancelled)
                            queue->wake.wait(&queue->mutex);
                        if (queue->cancelled)
                            return;
                        cue = queue->cues.takeFirst();
                    }
                    auto buffer = std::make_shared<const RenderedCue>(renderer(cue, sampleRate));
                    if (buffer->frameCount() == 0 || buffer->left.size() != buffer->right.size()
                        || buffer->frameCount() > qsizetype(std::numeric_limits<quint32>::max()))
                        continue;
                    QMetaObject::invokeMethod(target, [target, cue, buffer = std::move(buffer)]() mutable {
                        if (target)
                            target->storeBuffer(cue, std::move(buffer));
                    });
                }
            });
        m_renderThread->setObjectName(QStringLiteral("CorvaneSoundRender"));
        m_renderThread->start(QThread::LowPriority);
    }
    const QMutexLocker locker(&m_renderQueue->mutex);
    m_renderQueue->cues.append(cue);
    m_renderQueue->wake.wakeAll();
}

void CorvaneSoundtrack::storeBuffer(CorvaneSoundCue cue, SoundOutput::Buffer buffer)
{
    m_buffers.insert(cue, std::move(buffer));
    Q_EMIT bufferPrepared(cue);
    if (cue == CorvaneSoundCue::spaceFieldBed && m_spaceFieldHolders > 0)
        refreshSpaceFieldBed(2.4);
    const std::chrono::milliseconds now = m_clock.monotonicNow();
    if (cue == CorvaneSoundCue::seismicCharge && m_previewAskedAt) {
        if (now - *std::exchange(m_previewAskedAt, std::nullopt) <= pendingPlayLimit)
            previewSeismicCharge();
    }
    // The one-shots that waited for this buffer, in the order they were asked for.
    QList<PendingPlay> waited;
    m_pendingPlays.removeIf([&](const PendingPlay &pending) {
        if (pending.cue != cue)
            return false;
        waited.append(pending);
        return true;
    });
    for (const PendingPlay &pending : std::as_const(waited)) {
        if (now - pending.askedAt <= pendingPlayLimit)
            play(pending.cue, pending.volume);
    }
}

bool CorvaneSoundtrack::ensureEngineRunning()
{
    if (!m_output)
        return false;
    const bool enabled = SoundSettings::storedSoundEnabled();
    m_output->setMasterVolume(enabled ? float(SoundSettings::storedSoundVolume()) : 0.0f);
    if (!m_output->ensureRunning()) {
        m_hasConnectedNodes = false;
        return false;
    }
    m_hasConnectedNodes = true;
    return true;
}

void CorvaneSoundtrack::setPlayerVolume(int player, float volume)
{
    m_playerVolumes[size_t(player)] = volume;
    if (m_output)
        m_output->setPlayerVolume(player, volume);
}

void CorvaneSoundtrack::scheduleOn(int player, CorvaneSoundCue cue, float volume, bool looping)
{
    setPlayerVolume(player, volume);
    m_output->schedule(player, m_buffers.value(cue), looping);
}

void CorvaneSoundtrack::play(CorvaneSoundCue cue, float volume)
{
    if (!SoundSettings::storedSoundEnabled() || cue == CorvaneSoundCue::spaceFieldBed || !m_output)
        return;
    if (!m_buffers.contains(cue)) {
        requestBuffer(cue);
        m_pendingPlays.append({ cue, volume, m_clock.monotonicNow() });
        return;
    }
    if (!ensureEngineRunning())
        return;
    // Six voices in rotation: a seventh overlapping cue cuts off the oldest.
    const int voice = m_nextOneShotVoice;
    m_nextOneShotVoice = (m_nextOneShotVoice + 1) % SoundOutput::oneShotPlayerCount;
    scheduleOn(voice, cue, std::min(volume * SoundCueTable::oneShotGain(cue), 1.0f), false);
}

void CorvaneSoundtrack::playCompletionChime(const QString &identity)
{
    const QString trimmed = identity.trimmed();
    if (trimmed.isEmpty())
        return;
    if (m_chimedCompletionIdentities.contains(trimmed))
        return;
    m_chimedCompletionIdentities.insert(trimmed);
    if (m_chimedCompletionIdentities.size() > 512) {
        m_chimedCompletionIdentities.clear();
        m_chimedCompletionIdentities.insert(trimmed);
    }
    // A completion within 0.9 s of the last chime stays recorded and never chimes.
    const std::chrono::milliseconds now = m_clock.monotonicNow();
    if (m_lastCompletionChimeAt && now - *m_lastCompletionChimeAt <= 900ms)
        return;
    m_lastCompletionChimeAt = now;
    play(CorvaneSoundCue::responseComplete, 1.0f);
}

void CorvaneSoundtrack::playSeismicCharge(NewChatWarpIntensity intensity)
{
    if (!m_buffers.contains(CorvaneSoundCue::seismicCharge)) {
        // Made for the next lift-off; this one takes the send cue.
        requestBuffer(CorvaneSoundCue::seismicCharge);
        play(CorvaneSoundCue::messageSend, 1.0f);
        return;
    }
    if (!SoundSettings::storedSoundEnabled() || !ensureEngineRunning())
        return;
    duckBedForSeismic();
    float volume = 0.8f;
    switch (intensity) {
    case NewChatWarpIntensity::Classic:
        volume = 0.8f;
        break;
    case NewChatWarpIntensity::Dense:
        volume = 0.84f;
        break;
    case NewChatWarpIntensity::Hyperspace:
        volume = 0.912f;
        break;
    case NewChatWarpIntensity::Supernova:
        volume = 1.0f;
        break;
    }
    // Linux desktops offer no trackpad haptics to accompany the detonation at 1.44 s.
    scheduleOn(SoundOutput::seismicPlayer, CorvaneSoundCue::seismicCharge, volume, false);
}

void CorvaneSoundtrack::previewSeismicCharge()
{
    if (!m_buffers.contains(CorvaneSoundCue::seismicCharge)) {
        // Played once made, as a one-shot asked for early is.
        requestBuffer(CorvaneSoundCue::seismicCharge);
        m_previewAskedAt = m_clock.monotonicNow();
        return;
    }
    if (!SoundSettings::storedSoundEnabled() || !ensureEngineRunning())
        return;
    scheduleOn(SoundOutput::seismicPlayer, CorvaneSoundCue::seismicCharge, 0.8f, false);
}

void CorvaneSoundtrack::handleDefaultsChange()
{
    const SoundSettings settings = SoundSettings::stored();
    if (settings == m_lastKnownSettings)
        return;
    m_lastKnownSettings = settings;
    if (m_hasConnectedNodes && m_output)
        m_output->setMasterVolume(settings.enabled ? float(settings.volume) : 0.0f);
    refreshSpaceFieldBed(0.6);
}

void CorvaneSoundtrack::setApplicationActive(bool active)
{
    m_isApplicationActive = active;
    refreshSpaceFieldBed(active ? 1.4 : 0.45);
}

void CorvaneSoundtrack::handleEngineConfigurationChange()
{
    const bool bedWasPlaying = m_isBedPlaying;
    if (m_output)
        m_output->stopAll();
    m_isBedPlaying = false;
    m_hasConnectedNodes = false;
    if (!bedWasPlaying && m_spaceFieldHolders == 0)
        return;
    refreshSpaceFieldBed(0.5);
}
