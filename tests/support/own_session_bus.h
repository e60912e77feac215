#pragma once

// A session bus of the test process's own, with the desktop's accessibility bus and registry on it,
// so that an accessibility test reads a registry that lists its own application alone and answers
// it alone, however many tests run beside it. A test binary's CMake asks for it with
// CORVANE_TEST_OWN_SESSION_BUS=1; otherwise the test uses the session bus it is given.
namespace OwnSessionBus {

// When asked, starts a dbus-daemon that ends with this process, in a runtime folder
// (XDG_RUNTIME_DIR) of its own, points DBUS_SESSION_BUS_ADDRESS at it, and starts the
// accessibility bus and its registry through it, returning once the registry has answered: Qt's
// accessibility bridge asks for the bus once, as the application object is made, and would stay off
// it were the bus not up by then. Call after the display is chosen (the accessibility bus names
// itself on it) and before the application object. Returns false, having said why on standard
// error, when a part did not start.
bool startIfAsked();

} // namespace OwnSessionBus
