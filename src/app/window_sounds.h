#pragma once

class AppViewModel;
class CorvaneSoundtrack;

// Gives a window's view model its sounds: the cues, the seismic charge of a new chat's hand-off and
// the completion chime it asks for play through the soundtrack (the application's is
// CorvaneSoundtrack::shared()), which must outlive the view model. GUI thread.
namespace WindowSounds {

void connect(AppViewModel &viewModel, CorvaneSoundtrack &soundtrack);

} // namespace WindowSounds
