#include "viewmodel/sound/sound_requests.h"

SoundRequests::SoundRequests(QObject *parent)
    : QObject(parent)
{ }

void SoundRequests::playCue(const QString &cue, double volume)
{
    Q_EMIT cueRequested(cue, volume);
}

void SoundRequests::playSeismicCharge(const QString &intensity)
{
    Q_EMIT seismicChargeRequested(intensity);
}

void SoundRequests::playCompletionChime(const QString &identity)
{
    Q_EMIT completionChimeRequested(identity);
}

void SoundRequests::previewSeismicCharge()
{
    Q_EMIT seismicChargePreviewRequested();
}
