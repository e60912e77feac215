#include "viewmodel/sound/sound_view_model.h"

#include "viewmodel/sound/sound_requests.h"

SoundViewModel::SoundViewModel(SoundRequests &sounds, QObject *parent)
    : QObject(parent)
    , m_sounds(sounds)
{ }

void SoundViewModel::playCue(const QString &cue, double volume)
{
    m_sounds.playCue(cue, volume);
}

void SoundViewModel::playSeismicCharge(const QString &intensity)
{
    m_sounds.playSeismicCharge(intensity);
}

void SoundViewModel::previewSeismicCharge()
{
    m_sounds.previewSeismicCharge();
}
