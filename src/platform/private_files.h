#pragma once

#include <QFileDevice>
#include <QString>

// Folders and files that only the user may read: what the application keeps of prompts, answers,
// run logs and permission requests.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions folderPermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner; // 0700
inline constexpr QFileDevice::Permissions filePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner; // 0600

// Creates the folder, and its missing parents, private (0700, as the XDG rules ask of what an
// application makes in the user's folders), and makes the folder itself private also when it
// existed already with wider rights. Existing parents are left as they are.
bool makeFolder(const QString &path);

// Makes an existing folder private; a missing one is left missing. False when it exists and its
// rights could not be changed.
bool restrictExistingFolder(const QString &path);

// Takes every right of the group and of others from the folder and from everything below it
// (folders 0700 at most, files 0600 at most; what the owner may do stays), for what an earlier
// version made with the usual rights. Symbolic links are neither followed nor changed. Returns how
// many entries were changed.
int restrictTree(const QString &root);

} // namespace PrivateFiles
