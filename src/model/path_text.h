#pragma once

#include <QString>

// File paths taken apart as text, without touching the file system.
namespace PathText {

// The last component, trailing separators ignored; "/" for the root, empty for an empty path.
QString lastPathComponent(const QString &path);

// The path with the home folder at its start written as "~" ("/home/ada/src" with the home
// "/home/ada" gives "~/src"); any other path as it is.
QString abbreviatingHome(const QString &path, const QString &home);

// The text after the last dot of the last component; a leading dot (a hidden file) starts no
// extension.
QString pathExtension(const QString &path);

// The longest file name no longer than `maxBytes` in UTF-8 (what a file system limits, 255 on
// Linux's) that keeps as much of `name` as fits: a longer name loses characters from the end of its
// stem, cut only between characters as a person sees them, and keeps its extension when that is at
// most a quarter of the limit. A name within the limit comes back as it is.
QString fileNameWithinBytes(const QString &name, qsizetype maxBytes = 255);

// The name of the folder under the Claude Code CLI's projects root that holds a project's sessions,
// as the CLI names it: the trimmed path ("~" expanded, dot segments resolved) with every character
// other than an ASCII letter or digit replaced by '-'. Empty for a blank path.
QString encodedClaudeProjectFolderName(const QString &projectPath);

// Whether an id can name a file or folder on its own: 1 to 128 characters of letters, digits,
// '-' and '_' (a UUID qualifies; a separator, a dot or a blank never does).
bool isFileNameSafeId(const QString &id);

} // namespace PathText
