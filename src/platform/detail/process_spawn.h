#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <expected>
#include <sys/types.h>
#include <vector>

// Starting a child the way ChildProcess needs it, with what posix_spawn cannot do: the parent-death
// signal set in the child before it runs its program.
namespace ProcessSpawn {

struct Request {
    QByteArray program; // an absolute path
    std::vector<QByteArray> arguments; // argv, the program's name first
    std::vector<QByteArray> environment; // "NAME=value"
    QByteArray workingDirectory; // empty: the application's own
    int standardInput = -1; // -1: /dev/null
    int standardOutput = -1;
    int standardError = -1;
    bool ownSession = false; // a session of its own rather than only a process group
};

// `program` as is when it holds a slash, else looked up in the PATH of `environment`; empty when
// it is not found.
QString resolveProgram(const QString &program, const QProcessEnvironment &environment);

// Forks on a thread that lives as long as the process (so the parent-death signal, which follows
// the forking thread, comes only when the application ends) and runs the program in the child: a
// process group of its own, default signal handling and an empty signal mask, SIGKILL when the
// application ends, the given descriptors as its standard ones. The child's process id, or the
// errno of what failed (the fork, or the exec in the child).
//
// The child's group is also handed to a guard process (a shell in a session of its own, started
// with the first child), which kills the groups still running when the application has ended,
// however it ended: what the children started in their groups goes with them.
std::expected<pid_t, int> spawn(const Request &request);

// In a forked child before its exec: default handling of every signal and an empty signal mask.
// Async-signal-safe.
void resetSignals();

// Starts the fork thread and the guard if they are not running yet; call it before making the
// pipes of a child, so the guard's start copies none of them. Any thread.
void prepare();

// The child's group no longer needs the guard: called before the child is reaped.
void release(pid_t pid);

} // namespace ProcessSpawn
