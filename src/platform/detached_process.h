#pragma once

#include "platform/child_process.h"

#include <expected>

// Starts a program meant to outlive the application (a terminal window, the desktop's settings,
// an installer): from ChildProcessCommand its program, argument list, environment and working
// folder, never a shell line. The program runs in a session of its own (not as its leader, so a
// terminal it opens never becomes its controlling one), is not this process's child (nothing to reap, no signal when
// the application ends), reads /dev/null and shares the application's standard output and standard error; descriptors
// of the application do not reach it. Returns once the program runs, with its process id.
namespace DetachedProcess {

std::expected<qint64, ChildProcessError> start(const ChildProcessCommand &command);

} // namespace DetachedProcess
