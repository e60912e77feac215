#pragma once

#include <QString>

#include <optional>

// A name for a running process that no later process can share: the boot, the process id and the
// moment the process started, "<boot id>/<pid>/<start ticks>". Records that a process leaves
// unfinished carry it, so that a later process can tell whether their writer is gone.
namespace ProcessIdentity {

// This process's identity.
QString current();

// The identity of the running process `pid`; absent when there is none.
std::optional<QString> of(qint64 pid);

// Whether the process named by `identity` still runs; false for an identity that cannot be read.
bool isRunning(const QString &identity);

} // namespace ProcessIdentity
