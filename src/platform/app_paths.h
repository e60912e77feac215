#pragma once

#include <QString>

#include <optional>

// Where Corvane keeps its own files. The data folder is computed from the fixed name "Corvane",
// never from Qt's application or organisation names, so the app and its helper modes (which run
// without the GUI application object) agree on it.
namespace AppPaths {

// $XDG_DATA_HOME/Corvane, or ~/.local/share/Corvane when XDG_DATA_HOME is unset or not absolute.
// The folder is not created.
QString dataDirectory();

// A path inside the data folder.
QString dataPath(const QString &relativePath);

// The folder of the older product name beside the data folder; it is migrated at start-up.
QString legacyDataDirectory();

// The running program's own executable, which other programs start in one of its helper modes:
// the file the system started, else the process's first argument; absent when neither is an
// executable file.
std::optional<QString> ownExecutable();

} // namespace AppPaths
