#pragma once

#include <QString>

// File-system steps of the installer that never follow or replace what they find.
namespace FolderEntries {

// Whether anything is at the path, a dangling link included.
bool exists(const QString &path);

// Removes what is at the path: a folder with its contents, or a file or link itself (a link is
// never followed).
void remove(const QString &path);

// Renames a file or folder to a name that must be free: fails (errno EEXIST) rather than replace
// anything there, also an empty folder or a dangling link, and also when such an entry appears
// between a check and the rename. Returns 0 or the errno of the failure.
int renameWithoutReplacing(const QString &from, const QString &to);

} // namespace FolderEntries
