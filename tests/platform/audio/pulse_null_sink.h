#pragma once

#include "wait_until.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A PulseAudio server of the test's own, whose one output is a null sink (it
// takes samples at the real rate and drops them). Qt Multimedia finds it through PULSE_SERVER,
// which must be set before the process first asks for audio devices.
class PulseNullSink
{
public:
    PulseNullSink()
    {
        // PULSE_SERVER is a list of servers split at white space, so the socket lies in a folder
        // of the sink's own naming rather than in the scratch home, whose parents' names can hold
        // a space.
        const QString home = m_folder.path();
        m_socket = home + QStringLiteral("/pulse-native");
        qputenv("PULSE_SERVER", "unix:" + m_socket.toUtf8());
        m_server.setProgram(QStringLiteral("pulseaudio"));
        m_server.setArguments({ QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
            QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
            QStringLiteral("module-null-sink sink_name=corvane_null"), QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + m_socket });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        started = m_server.waitForStarted() && waitUntil([&] { return QFile::exists(m_socket); });
    }
    ~PulseNullSink()
    {
        m_server.kill();
        m_server.waitForFinished();
    }

    // The playback streams the server has now (the sink inputs its clients hold open); -1 when it
    // cannot be asked.
    int streamCount() const
    {
        QProcess list;
        list.start(QStringLiteral("pactl"),
            { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs") });
        if (!list.waitForFinished(30000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
            return -1;
        int count = 0;
        for (const QByteArray &line : list.readAllStandardOutput().split('\n'))
            count += line.trimmed().isEmpty() ? 0 : 1;
        return count;
    }

    bool started = false;

private:
    QTemporaryDir m_folder{ QStringLiteral("/tmp/corvane-pulse-XXXXXX") };
    QString m_socket;
    QProcess m_server;
};
