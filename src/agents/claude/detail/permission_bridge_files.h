#pragma once

#include <QString>
#include <QStringList>

// The names and files of the permission-bridge exchange folders, shared by the exchange and the
// change notifications.
namespace PermissionPromptBridge {

// A bridge session or request id: 1 to 128 characters of [A-Za-z0-9_-] (a UUID qualifies).
bool isValidBridgeId(const QString &id);

// Every *.json file at any depth below `folder`, hidden entries and links passed over.
QStringList permissionBridgeJsonFiles(const QString &folder);

} // namespace PermissionPromptBridge
