#include "app/window_sounds.h"

#include "viewmodel/sound/engine/corvane_soundtrack.h"
#include "viewmodel/sound/engine/cue_playback.h"
#include "viewmodel/sound/sound_requests.h"
#include "viewmodel/window/app_view_model.h"

namespace WindowSounds {

void connect(AppViewModel &viewModel, CorvaneSoundtrack &soundtrack)
{
    SoundRequests &requests = viewModel.soundCues();
    QObject::connect(&requests, &SoundRequests::cueRequested, &requests,
        [&soundtrack](const QString &cue, double volume) { CuePlayback::playCue(soundtrack, cue, volume); });
    QObject::connect(&requests, &SoundRequests::seismicChargeRequested, &requests,
        [&soundtrack](const QString &intensity) { CuePlayback::playSeismicCharge(soundtrack, intensity); });
    QObject::connect(&requests, &SoundRequests::seismicChargePreviewRequested, &requests,
        [&soundtrack] { soundtrack.previewSeismicCharge(); });
    QObject::connect(&requests, &SoundRequests::completionChimeRequested, &requests,
        [&soundtrack](const QString &identity) { soundtrack.playCompletionChime(identity); });
}

} // namespace WindowSounds
