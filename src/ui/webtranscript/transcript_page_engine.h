#pragma once

#include <chrono>

// Sets the web engine of the transcript pages up; must run before the application object exists:
// the application's URL schemes, the page's accessibility tree (which the engine exposes to the
// desktop's assistive technologies only when asked to), the engine's WebRTC policy (no UDP) and the
// engine itself.
//
// And takes the web views down at the application's quit. The engine hands each frame of a view to
// the view from its compositor thread, under a lock that the view's destructor waits for only once
// the view is half destroyed: a view destroyed while a frame is handed over takes a pure virtual
// call there, and the process aborts (seen when a window goes while its page animates, on a loaded
// machine). A hidden view is handed no frames, so at the quit the views stop drawing first, and the
// windows go only once a frame already under way has had time to arrive.
namespace TranscriptPageEngine {

void initializeBeforeApplication();

// Longer than the engine takes to hand over a frame it has started, even on a loaded machine.
inline constexpr std::chrono::milliseconds lastFrameGrace{ 500 };

// Hides every web view of every window of the application (the page is told it is hidden and
// draws no more); returns when it did.
std::chrono::steady_clock::time_point stopDrawing();

// Returns once lastFrameGrace has passed since `stopped` (the quit's other work counts).
void waitForLastFrame(std::chrono::steady_clock::time_point stopped);

} // namespace TranscriptPageEngine
