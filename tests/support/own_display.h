#pragma once

// A display of the test process's own, so that a window test's keyboard focus, pointer grabs and
// stacking are never shared with a test running beside it. scripts/run-tests.sh asks for it with
// CORVANE_TEST_OWN_DISPLAY=1; a test binary run by hand uses the DISPLAY it is given.
namespace OwnDisplay {

// When asked, starts an Xvfb server that ends with this process (however it ends) and points
// DISPLAY at it; call before the application object connects. Returns false, having said why on
// standard error, when the server cannot start.
bool startIfAsked();

// On a display of its own, moves the pointer to the screen's bottom right corner, outside the
// windows the tests open at its top left, as a user's pointer rests away from the window: nothing
// is hovered until a test moves the pointer. Call once the application object is made.
void parkPointer();

} // namespace OwnDisplay
