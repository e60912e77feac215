#pragma once

#include <QByteArray>

#include <chrono>

// The deadline of the helper's one command, however the command is stuck (a call into another
// application that never returns): when it passes before the command has printed its answer, the
// process writes the outcome set last as its answer and ends with that outcome's status. Its
// signal handler only writes that line and exits.
namespace ComputerUseHelper::Deadline {

// Arms the deadline `after` from now, with the outcome it ends the process with.
void arm(std::chrono::milliseconds after, const QByteArray &line, int status);
// Replaces the outcome: a command that may have acted, or has acted, says so from then on.
void setOutcome(const QByteArray &line, int status);
// Writes the command's own answer and disarms the deadline; when the deadline has passed first,
// waits for it to end the process.
void print(const QByteArray &line);

} // namespace ComputerUseHelper::Deadline
