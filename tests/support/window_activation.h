#pragma once

#include <chrono>

class QWindow;

// The keyboard focus for a test's window on the X display that every window test of a run shares.
namespace WindowActivation {

// Asks the display to give the window the focus now. Qt asks with the time of the last X event the
// process saw, and a test's input is made inside the process, so a window that saw no X event for
// a while asks with an old time, which the server ignores once another test's window took the focus
// later. Asked at the server's current time, the request is never ignored. Elsewhere than on X it is
// QWindow::requestActivate().
void request(QWindow *window);

// Asks until the window is active, again whenever another window took the focus meanwhile; false
// when it was not active within the deadline.
bool activate(QWindow *window, std::chrono::milliseconds deadline = std::chrono::seconds(30));

} // namespace WindowActivation
