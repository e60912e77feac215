#pragma once

#include <QString>

// File paths taken apart as text, without touching the file system.
namespace PathText {

// The last component, trailing separators ignored; "/" for the root, empty for an empty path.
QString lastPathComponent(const QString &path);

// The text after the last dot of the last component; a leading dot (a hidden file) starts no
// extension.
QString pathExtension(const QString &path);

} // namespace PathText
