#pragma once

#include <QFileDevice>
#include <QString>

// Folders and files that only the user may read: what the application keeps of prompts, answers,
// run logs and permission requests.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions folderPermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner; // 0700
inline constexpr QFileDevice::Permissions filePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner; // 0600

// Creates the folder (with missing parents, made as usual) and makes it private, also when it
// existed already with wider rights.
bool makeFolder(const QString &path);

// Makes an existing folder private; a missing one is left missing. False when it exists and its
// rights could not be changed.
bool restrictExistingFolder(const QString &path);

} // namespace PrivateFiles
