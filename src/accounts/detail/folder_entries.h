#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// File-system primitives of the account folders that never follow a symbolic link.
namespace FolderEntries {

enum class Type {
    Missing, // nothing there (or its type cannot be read)
    Link, // a symbolic link, dangling or not
    Folder, // a real folder
    Other, // a file, a FIFO, a device, ...
};

Type typeOf(const QString &path);

// The names in the folder, hidden ones included; absent when the folder cannot be listed.
std::optional<QStringList> list(const QString &folder);

// Creates a symbolic link at `link` that points to `target`; fails when anything exists at `link`.
bool makeLink(const QString &target, const QString &link);

// Moves one entry (a link is moved as a link); fails rather than replace an entry at `to`.
bool moveWithoutReplacing(const QString &from, const QString &to);

// Removes a tree of folders holding nothing but folders, deepest first; fails (leaving what it has
// not reached) at the first entry that is not a real folder.
bool removeEmptyTree(const QString &folder);

} // namespace FolderEntries
