#include "platform/audio/audio_sink_output.h"

#include "platform/audio/detail/voice_mixer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

namespace {
constexpr qsizetype bytesPerFrame = 2 * qsizetype(sizeof(float));
// About 60 ms: short enough that a cue follows its cause at once.
constexpr qsizetype bufferFrames = 48000 * 6 / 100;
} // namespace

CORVANE_LOGGING_CATEGORY(lcCorvaneSoundtrack, "CorvaneSoundtrack", "CORVANE_SOUND_DEBUG")

// Everything of the device, on the audio thread.
class AudioEngineWorker final : public QObject
{
    Q_OBJECT
public:
    AudioEngineWorker(std::shared_ptr<std::atomic<bool>> unavailable, AudioSinkOutput *output)
        : m_unavailable(std::move(unavailable))
        , m_output(output)
    {
        connect(&m_feed, &QTimer::timeout, this, &AudioEngineWorker::feed);
    }

    VoiceMixer &mixer() { return m_mixer; }

    bool isRunning() const { return m_sink && m_sink->state() != QAudio::StoppedState; }

    void start()
    {
        if (isRunning())
            return;
        if (!m_devices) {
            m_devices = new QMediaDevices(this);
            connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioEngineWorker::onOutputsChanged);
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(48000);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Float);
        if (device.isNull() || !device.isFormatSupported(format)) {
            fail(device.isNull() ? "no audio output device" : "the output device takes no 48 kHz stereo float");
            return;
        }
        closeSink();
        m_sink = new QAudioSink(device, format, this);
        m_sink->setBufferSize(bufferFrames * bytesPerFrame);
        connect(m_sink, &QAudioSink::stateChanged, this, &AudioEngineWorker::onStateChanged);
        m_device = m_sink->start();
        if (!m_device || m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            fail("the output device did not start");
            return;
        }
        m_deviceID = device.id();
        m_unavailable->store(false);
        m_silentFrames = 0;
        // The mix is written as the device makes room, a little ahead of what it plays.
        m_feed.setTimerType(Qt::PreciseTimer);
        m_feed.start(15);
        feed();
    }

    // What would have played is dropped: nothing sounds late once a device turns up. Callers start
    // the device first (ensureRunning), since it is let go whenever nothing plays.
    void whenRunning(const std::function<void(VoiceMixer &)> &change)
    {
        if (isRunning())
            change(m_mixer);
    }

    void stopAll()
    {
        m_mixer.stopAll();
        closeSink();
    }

    void closeSink()
    {
        m_feed.stop();
        m_device = nullptr;
        if (!m_sink)
            return;
        m_sink->disconnect(this);
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }

private:
    void feed()
    {
        if (!m_sink || !m_device)
            return;
        const qsizetype frames = m_sink->bytesFree() / bytesPerFrame;
        if (frames <= 0)
            return;
        // Once nothing sounds, the end of the last cue plays out behind twice the device's buffer of
        // silence; then the device is let go (it idles, and the next cue opens it again).
        if (m_mixer.isSilent()) {
            if (m_silentFrames >= 2 * bufferFrames) {
                qCDebug(lcCorvaneSoundtrack) << "nothing plays: the output device is let go";
                return closeSink();
            }
            m_silentFrames += frames;
        } else {
            m_silentFrames = 0;
        }
        m_buffer.resize(frames * bytesPerFrame);
        m_mixer.mix(reinterpret_cast<float *>(m_buffer.data()), frames);
        m_device->write(m_buffer.constData(), m_buffer.size());
    }

    void fail(const char *reason)
    {
        qCDebug(lcCorvaneSoundtrack) << "sound stays silent:" << reason;
        m_mixer.stopAll();
        closeSink();
        m_unavailable->store(true);
    }

    void onStateChanged(QAudio::State state)
    {
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError)
            fail("the output device failed");
    }

    void onOutputsChanged()
    {
        if (!isRunning() || QMediaDevices::defaultAudioOutput().id() == m_deviceID)
            return;
        QMetaObject::invokeMethod(m_output, &SoundOutput::configurationChanged, Qt::QueuedConnection);
    }

    std::shared_ptr<std::atomic<bool>> m_unavailable;
    AudioSinkOutput *m_output;
    VoiceMixer m_mixer;
    QMediaDevices *m_devices = nullptr;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_device = nullptr; // the sink's, while it runs
    QTimer m_feed{ this };
    QByteArray m_buffer;
    QByteArray m_deviceID;
    qsizetype m_silentFrames = 0; // written since the last frame in which a player sounded
};

AudioSinkOutput::AudioSinkOutput(QObject *parent)
    : SoundOutput(parent)
{
    m_thread.setObjectName(QStringLiteral("CorvaneSoundtrack"));
    m_worker = new AudioEngineWorker(m_unavailable, this);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

AudioSinkOutput::~AudioSinkOutput()
{
    // The device belongs to the audio thread: close it there, then end the thread.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] {
        worker->stopAll();
        QThread::currentThread()->quit();
    });
    m_thread.wait();
    delete m_worker;
}

template <typename Work> void AudioSinkOutput::post(Work work)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, work = std::move(work)] { work(*worker); });
}

bool AudioSinkOutput::ensureRunning()
{
    post([](AudioEngineWorker &worker) { worker.start(); });
    return !m_unavailable->load();
}

void AudioSinkOutput::setMasterVolume(float volume)
{
    post([volume](AudioEngineWorker &worker) { worker.mixer().setMasterVolume(volume); });
}

void AudioSinkOutput::setPlayerVolume(int player, float volume)
{
    post([player, volume](AudioEngineWorker &worker) { worker.mixer().setPlayerVolume(player, volume); });
}

void AudioSinkOutput::schedule(int player, Buffer buffer, bool looping)
{
    post([player, buffer = std::move(buffer), looping](AudioEngineWorker &worker) {
        worker.whenRunning([&](VoiceMixer &mixer) { mixer.schedule(player, buffer, looping); });
    });
}

void AudioSinkOutput::stop(int player)
{
    post([player](AudioEngineWorker &worker) { worker.mixer().stop(player); });
}

void AudioSinkOutput::stopAll()
{
    post([](AudioEngineWorker &worker) { worker.stopAll(); });
}

qint64 AudioSinkOutput::mixedFrames() const
{
    return m_worker->mixer().mixedFrames();
}

qint64 AudioSinkOutput::audibleFrames() const
{
    return m_worker->mixer().audibleFrames();
}

#include "audio_sink_output.moc"
