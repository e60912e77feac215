#pragma once

#include "agents/claude/detail/permission_bridge_files.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <expected>
#include <optional>
#include <utility>

// One permission request of a bridge process, as it lies in its request file.
struct NativePermissionBridgeRequest {
    QString id; // made by the bridge: an upper-case UUID
    QString bridgeSessionID;
    QString requestedToolName;
    QString command; // one-line summary of the tool use
    std::optional<QString> toolInputJSON; // compact JSON with sorted keys, for object or array inputs
    QDateTime createdAt; // UTC, millisecond precision on disk

    bool operator==(const NativePermissionBridgeRequest &) const = default;

    QJsonObject jsonObject() const;
    // None when a required string is missing, the date does not parse, or either id is not a
    // valid bridge id (ids become file names, so a file cannot point anywhere else).
    static std::optional<NativePermissionBridgeRequest> fromJsonObject(const QJsonObject &json);
};

enum class NativePermissionBridgeDecisionBehavior { allow, deny };
QString toString(NativePermissionBridgeDecisionBehavior behavior);
std::optional<NativePermissionBridgeDecisionBehavior> decisionBehaviorFromString(const QString &text);

enum class PermissionBridgeFileError { invalidId, folderNotCreated, notWritten };
QString userMessage(PermissionBridgeFileError error);

// The files through which the app and its bridge processes (started by `claude`) exchange
// permission requests and decisions, under the data folder:
//   permission-bridge/requests/<bridgeSessionID>/<id>.json   written by the bridge
//   permission-bridge/responses/<bridgeSessionID>/<id>.json  the decision, written by the app
//   permission-bridge/configs/                               swept with the others
// Every write is atomic; readers tolerate absent or half-made files and rescan instead of locking.
// The folders are private to the user (0700, files 0600). Ids become file names, so every id is
// checked (isValidBridgeId) before a path is built from it. All functions are stateless, block on
// the file system and may run on any thread; call them off the GUI thread.
namespace PermissionPromptBridge {

// The bridge root folder path: permission-bridge in the data folder. Not created.
QString permissionBridgeRootURL();

// Creates requests, responses and configs under the root (and the root), private to the user.
std::expected<void, PermissionBridgeFileError> ensurePermissionBridgeDirectories(const QString &root);

// Writes the request file and posts the change notification.
std::expected<void, PermissionBridgeFileError> writePermissionBridgeRequest(
    const NativePermissionBridgeRequest &request, const QString &root);

// The pending requests of every session (request files without a decision file), oldest first,
// ties by id. Files that are unreadable or not requests are passed over and left alone.
QList<NativePermissionBridgeRequest> loadPendingPermissionBridgeRequests(const QString &root);

// Writes (or replaces) the decision for a request and posts the change notification.
std::expected<void, PermissionBridgeFileError> writePermissionBridgeResponse(const QString &requestID,
    const QString &bridgeSessionID, NativePermissionBridgeDecisionBehavior behavior, const QString &root);

// The request id and behavior of a decision file's object, when it is acceptable.
std::optional<std::pair<QString, NativePermissionBridgeDecisionBehavior>> parsePermissionBridgeDecision(
    const QJsonObject &json);

// Removes a session's request and decision folders and its config file, then posts the change
// notification. Missing items are fine; an invalid id removes and posts nothing.
void removePermissionBridgeSession(const QString &bridgeSessionID, const QString &root);

// Removes direct entries of requests, responses and configs last modified longer than `age` ago.
// A waiting bridge refreshes its request's dates (touchPendingPermissionBridgeRequest), so its
// session is never judged stale. Posts no notification.
void removeStalePermissionBridgeFiles(const QString &root, std::chrono::seconds age);

// Paths of one request's two files; the ids must be valid.
QString permissionBridgeRequestPath(const QString &root, const QString &bridgeSessionID, const QString &requestID);
QString permissionBridgeResponsePath(const QString &root, const QString &bridgeSessionID, const QString &requestID);

// Sets the modification dates of a waiting request's file and of its session folder to now.
void touchPendingPermissionBridgeRequest(const NativePermissionBridgeRequest &request, const QString &root);

} // namespace PermissionPromptBridge
