#pragma once

// Sets the web engine of the transcript pages up; must run before the application object exists:
// the application's URL schemes, the page's accessibility tree (which the engine exposes to the
// desktop's assistive technologies only when asked to), the engine's WebRTC policy (no UDP) and the
// engine itself.
namespace TranscriptPageEngine {

void initializeBeforeApplication();

} // namespace TranscriptPageEngine
