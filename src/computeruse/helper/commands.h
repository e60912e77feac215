#pragma once

#include <QStringList>

// The helper's command table: runs the command of `arguments` (the process's arguments; the command
// is the one after the helper flag, or the first argument when there is no flag), prints one JSON
// line on standard output and returns the exit status.
namespace ComputerUseHelper {

int runCommand(const QStringList &arguments);

} // namespace ComputerUseHelper
