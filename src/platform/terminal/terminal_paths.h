#pragma once

#include <QString>

#include <optional>

namespace TerminalPaths {

// A directory as a shell reports it (a path or a file URL) as a plain path: trimmed, a file URL
// as its decoded path; absent for nothing or only whitespace.
std::optional<QString> normalizedDirectoryPath(const std::optional<QString> &reported);

// The first of the reported directory and the project folder that is a folder on disk, else the
// user's home folder. The dock's header names this folder and its shell starts in it.
QString startingFolder(const std::optional<QString> &currentDirectory, const std::optional<QString> &projectPath);

// The last path component of a folder; the whole string when that component is empty ("/").
QString folderName(const QString &folder);

// The user's login shell (the account's entry, else $SHELL, else /bin/sh).
QString loginShell();

} // namespace TerminalPaths
