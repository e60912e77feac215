#include "viewmodel/sound/sound_cues.h"

SoundCues::SoundCues(QObject *parent)
    : QObject(parent)
{ }

void SoundCues::playCue(const QString &cue, double volume)
{
    Q_EMIT cueRequested(cue, volume);
}

void SoundCues::playSeismicCharge(const QString &intensity)
{
    Q_EMIT seismicChargeRequested(intensity);
}

void SoundCues::playCompletionChime(const QString &identity)
{
    Q_EMIT completionChimeRequested(identity);
}
