#pragma once

#include <QObject>
#include <QString>

// The sounds the window asks for: a cue ("messageSend", "runStopped") at a volume, the charge that
// opens a new chat's hand-off at the stage's warp intensity ("classic", "dense", "hyperspace",
// "supernova"), and the chime of one finished answer (by the answer's identity, so one answer
// chimes once). Each request is announced; the sound engine (sound/engine/, wired to it by the
// application) plays what it hears, and until it listens nothing sounds. GUI thread.
class SoundRequests : public QObject
{
    Q_OBJECT

public:
    explicit SoundRequests(QObject *parent = nullptr);

    void playCue(const QString &cue, double volume);
    void playSeismicCharge(const QString &intensity);
    void playCompletionChime(const QString &identity);
    // The settings screen's preview of the charge, on its own.
    void previewSeismicCharge();

Q_SIGNALS:
    void cueRequested(const QString &cue, double volume);
    void seismicChargeRequested(const QString &intensity);
    void completionChimeRequested(const QString &identity);
    void seismicChargePreviewRequested();
};
