#pragma once

#include <QStringList>

#include <string_view>

// The helper's command table: runs the command of `arguments` (the process's arguments; the command
// is the one after the helper flag, or the first argument when there is no flag), prints one JSON
// line on standard output and returns the exit status.
namespace ComputerUseHelper {

int runCommand(const QStringList &arguments);

// The command that runs the drawn cursor (Overlay::run) instead of one command of the table: it
// reads its commands on standard input until they end.
inline constexpr std::string_view cursorOverlayCommand = "cursor-overlay";

} // namespace ComputerUseHelper
