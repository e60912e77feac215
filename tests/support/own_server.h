#pragma once

#include <chrono>
#include <string>
#include <vector>

// Servers of the test process's own (a display, a session bus) and the programs that set them up.
namespace OwnServer {

// Starts the server `command` names (the program first, found on PATH) as a child that ends with
// this process however it ends, its standard output and error quiet. The server writes a line on
// its descriptor 3 once it takes connections (Xvfb's display number, dbus-daemon's address): the
// line is returned, or nothing, the server ended, when none came within the wait.
std::string start(const std::vector<std::string> &command, std::chrono::milliseconds wait);

// Runs `command` to its end and returns what it wrote on standard output; nothing when it failed.
std::string run(const std::vector<std::string> &command);

} // namespace OwnServer
