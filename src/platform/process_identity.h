#pragma once

#include <QString>

// A name for a running process that no later process can share: the boot, the process id and the
// moment the process started, "<boot id>/<pid>/<start ticks>". Records that a process leaves
// unfinished carry it, so that a later process can tell whether their writer is gone.
namespace ProcessIdentity {

// This process's identity.
QString current();

// Whether the process named by `identity` still runs; false for an identity that cannot be read.
bool isRunning(const QString &identity);

} // namespace ProcessIdentity
