#pragma once

#include <sys/types.h>

// Children that do not outlive the application: each child asks the kernel, before it runs its
// program, for SIGKILL when its parent ends. The "parent" is the thread that forked the child, so a
// child must be forked by a thread that lives as long as the application (ChildProcess forks on one
// such thread), or by one that waits for the child.
namespace ParentDeath {

// In a child between fork and exec; async-signal-safe. False when `parent` (the forking process's
// id, read before the fork) is already gone: the child must then _exit instead of running.
bool armInChild(pid_t parent);

// For a helper mode of the application that another program (an agent CLI) starts: this process
// gets SIGTERM when the program that started it ends, and ends at once when that program has ended
// already.
void followParent();

} // namespace ParentDeath
