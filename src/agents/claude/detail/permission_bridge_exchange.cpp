#include "agents/claude/detail/permission_bridge_exchange.h"

#include "agents/claude/detail/claude_logging.h"
#include "agents/claude/detail/permission_bridge_files.h"
#include "agents/claude/detail/permission_bridge_notification.h"
#include "json/json_access.h"
#include "model/path_text.h"
#include "platform/app_paths.h"
#include "platform/private_files.h"
#include "platform/regular_file.h"
#include "platform/store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString requestsFolder = u"requests"_s;
const QString responsesFolder = u"responses"_s;
const QString configsFolder = u"configs"_s;

// A request file holds one tool input; anything larger is not read.
constexpr qint64 requestFileByteLimit = 16 * 1024 * 1024;

QString folderPath(const QString &root, const QString &folder)
{
    return root + u'/' + folder;
}

QString sessionFolderPath(const QString &root, const QString &folder, const QString &bridgeSessionID)
{
    return folderPath(root, folder) + u'/' + bridgeSessionID;
}

std::expected<void, PermissionBridgeFileError> writePrivateJson(const QString &path, const QJsonObject &object)
{
    // Private and whole, or not written (a full disk never leaves an empty request or answer).
    if (!StoreFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Compact)))
        return std::unexpected(PermissionBridgeFileError::notWritten);
    return {};
}

// Removes a file, a link or a folder with its content. A link is removed itself, never followed.
void removeEntry(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

std::optional<QDateTime> parseInternetDate(const QString &text)
{
    // An internet date-time always names its zone; Qt alone would also take a local time.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        u"\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})"_s));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

} // namespace

QJsonObject NativePermissionBridgeRequest::jsonObject() const
{
    QJsonObject json{
        { u"bridgeSessionID"_s, bridgeSessionID },
        { u"command"_s, command },
        { u"createdAt"_s, createdAt.toUTC().toString(Qt::ISODateWithMs) },
        { u"id"_s, id },
        { u"requestedToolName"_s, requestedToolName },
    };
    if (toolInputJSON)
        json.insert(u"toolInputJSON"_s, *toolInputJSON);
    return json;
}

std::optional<NativePermissionBridgeRequest> NativePermissionBridgeRequest::fromJsonObject(const QJsonObject &json)
{
    const auto id = JsonAccess::string(json, "id"_L1);
    const auto bridgeSessionID = JsonAccess::string(json, "bridgeSessionID"_L1);
    const auto requestedToolName = JsonAccess::string(json, "requestedToolName"_L1);
    const auto command = JsonAccess::string(json, "command"_L1);
    const auto createdAtText = JsonAccess::string(json, "createdAt"_L1);
    if (!id || !bridgeSessionID || !requestedToolName || !command || !createdAtText)
        return std::nullopt;
    if (!PermissionPromptBridge::isValidBridgeId(*id) || !PermissionPromptBridge::isValidBridgeId(*bridgeSessionID))
        return std::nullopt;
    const std::optional<QDateTime> createdAt = parseInternetDate(*createdAtText);
    if (!createdAt)
        return std::nullopt;
    return NativePermissionBridgeRequest{
        .id = *id,
        .bridgeSessionID = *bridgeSessionID,
        .requestedToolName = *requestedToolName,
        .command = *command,
        .toolInputJSON = JsonAccess::string(json, "toolInputJSON"_L1),
        .createdAt = *createdAt,
    };
}

QString toString(NativePermissionBridgeDecisionBehavior behavior)
{
    switch (behavior) {
    case NativePermissionBridgeDecisionBehavior::allow:
        return u"allow"_s;
    case NativePermissionBridgeDecisionBehavior::deny:
        return u"deny"_s;
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<NativePermissionBridgeDecisionBehavior> decisionBehaviorFromString(const QString &text)
{
    if (text == "allow"_L1)
        return NativePermissionBridgeDecisionBehavior::allow;
    if (text == "deny"_L1)
        return NativePermissionBridgeDecisionBehavior::deny;
    return std::nullopt;
}

QString userMessage(PermissionBridgeFileError error)
{
    switch (error) {
    case PermissionBridgeFileError::invalidId:
        return u"The permission request has an invalid id."_s;
    case PermissionBridgeFileError::folderNotCreated:
        return u"The permission bridge folder could not be created."_s;
    case PermissionBridgeFileError::notWritten:
        return u"The permission bridge file could not be written."_s;
    }
    Q_UNREACHABLE();
    return {};
}

namespace PermissionPromptBridge {

QString permissionBridgeRootURL()
{
    return AppPaths::dataPath(u"permission-bridge"_s);
}

QString permissionBridgeRequestPath(const QString &root, const QString &bridgeSessionID, const QString &requestID)
{
    Q_ASSERT(isValidBridgeId(bridgeSessionID) && isValidBridgeId(requestID));
    return sessionFolderPath(root, requestsFolder, bridgeSessionID) + u'/' + requestID + u".json"_s;
}

QString permissionBridgeResponsePath(const QString &root, const QString &bridgeSessionID, const QString &requestID)
{
    Q_ASSERT(isValidBridgeId(bridgeSessionID) && isValidBridgeId(requestID));
    return sessionFolderPath(root, responsesFolder, bridgeSessionID) + u'/' + requestID + u".json"_s;
}

std::expected<void, PermissionBridgeFileError> ensurePermissionBridgeDirectories(const QString &root)
{
    if (!PrivateFiles::makeFolder(root))
        return std::unexpected(PermissionBridgeFileError::folderNotCreated);
    for (const QString &folder : { requestsFolder, responsesFolder, configsFolder }) {
        if (!PrivateFiles::makeFolder(folderPath(root, folder)))
            return std::unexpected(PermissionBridgeFileError::folderNotCreated);
    }
    return {};
}

std::expected<void, PermissionBridgeFileError> writePermissionBridgeRequest(
    const NativePermissionBridgeRequest &request, const QString &root)
{
    if (!isValidBridgeId(request.id) || !isValidBridgeId(request.bridgeSessionID))
        return std::unexpected(PermissionBridgeFileError::invalidId);
    if (auto ready = ensurePermissionBridgeDirectories(root); !ready)
        return ready;
    if (!PrivateFiles::makeFolder(sessionFolderPath(root, requestsFolder, request.bridgeSessionID)))
        return std::unexpected(PermissionBridgeFileError::folderNotCreated);
    const QString path = permissionBridgeRequestPath(root, request.bridgeSessionID, request.id);
    if (auto written = writePrivateJson(path, request.jsonObject()); !written)
        return written;
    postPermissionBridgeRequestsDidChange(request.bridgeSessionID);
    return {};
}

QList<NativePermissionBridgeRequest> loadPendingPermissionBridgeRequests(const QString &root)
{
    const QString requests = QDir::cleanPath(folderPath(root, requestsFolder));
    const QStringList files = permissionBridgeJsonFiles(requests);
    QList<NativePermissionBridgeRequest> pending;
    for (const QString &path : std::as_const(files)) {
        // A request lies at requests/<bridgeSessionID>/<id>.json; anything else is not one.
        const QFileInfo info(path);
        const QString sessionFolder = info.dir().dirName();
        if (QDir::cleanPath(info.dir().absolutePath() + u"/.."_s) != requests || !isValidBridgeId(sessionFolder)
            || !isValidBridgeId(info.completeBaseName())) {
            qCWarning(lcClaudeCLI) << "ignoring a permission request file outside the request layout";
            continue;
        }
        QFile file;
        if (!RegularFile::openForReading(file, path) || file.size() > requestFileByteLimit)
            continue;
        const std::optional<QJsonObject> json = JsonAccess::parseObject(file.read(requestFileByteLimit));
        if (!json)
            continue;
        std::optional<NativePermissionBridgeRequest> request = NativePermissionBridgeRequest::fromJsonObject(*json);
        if (!request)
            continue;
        // The ids inside must be the ones the file's place names: a file cannot speak for another
        // request or session.
        if (request->id != info.completeBaseName() || request->bridgeSessionID != sessionFolder) {
            qCWarning(lcClaudeCLI) << "ignoring a permission request whose ids differ from its file's name";
            continue;
        }
        if (QFileInfo::exists(permissionBridgeResponsePath(root, request->bridgeSessionID, request->id)))
            continue;
        // A finished session's folders go requests first, responses after: a request read just
        // before its session was removed has lost its response too, and is no longer pending.
        if (!QFileInfo::exists(path))
            continue;
        pending.append(std::move(*request));
    }
    std::stable_sort(pending.begin(), pending.end(), [](const auto &a, const auto &b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return a.id < b.id;
    });
    return pending;
}

std::expected<void, PermissionBridgeFileError> writePermissionBridgeResponse(const QString &requestID,
    const QString &bridgeSessionID, NativePermissionBridgeDecisionBehavior behavior, const QString &root)
{
    if (!isValidBridgeId(requestID) || !isValidBridgeId(bridgeSessionID))
        return std::unexpected(PermissionBridgeFileError::invalidId);
    if (auto ready = ensurePermissionBridgeDirectories(root); !ready)
        return ready;
    if (!PrivateFiles::makeFolder(sessionFolderPath(root, responsesFolder, bridgeSessionID)))
        return std::unexpected(PermissionBridgeFileError::folderNotCreated);
    const QJsonObject decision{ { u"behavior"_s, toString(behavior) }, { u"requestID"_s, requestID } };
    if (auto written = writePrivateJson(permissionBridgeResponsePath(root, bridgeSessionID, requestID), decision);
        !written)
        return written;
    postPermissionBridgeRequestsDidChange(bridgeSessionID);
    return {};
}

std::optional<std::pair<QString, NativePermissionBridgeDecisionBehavior>> parsePermissionBridgeDecision(
    const QJsonObject &json)
{
    const auto requestID = JsonAccess::string(json, "requestID"_L1);
    const auto behaviorText = JsonAccess::string(json, "behavior"_L1);
    if (!requestID || !behaviorText)
        return std::nullopt;
    const auto behavior = decisionBehaviorFromString(*behaviorText);
    if (!behavior)
        return std::nullopt;
    return std::pair{ *requestID, *behavior };
}

void removePermissionBridgeSession(const QString &bridgeSessionID, const QString &root)
{
    if (!isValidBridgeId(bridgeSessionID))
        return;
    removeEntry(sessionFolderPath(root, requestsFolder, bridgeSessionID));
    removeEntry(sessionFolderPath(root, responsesFolder, bridgeSessionID));
    removeEntry(sessionFolderPath(root, configsFolder, bridgeSessionID) + u".json"_s);
    postPermissionBridgeRequestsDidChange(bridgeSessionID);
}

void removeStalePermissionBridgeFiles(const QString &root, std::chrono::seconds age)
{
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-age.count());
    for (const QString &folder : { requestsFolder, responsesFolder, configsFolder }) {
        const QFileInfoList entries
            = QDir(folderPath(root, folder)).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QDateTime modified = entry.fileTime(QFileDevice::FileModificationTime);
            if (modified.isValid() && modified < cutoff)
                removeEntry(entry.filePath());
        }
    }
}

void touchPendingPermissionBridgeRequest(const NativePermissionBridgeRequest &request, const QString &root)
{
    if (!isValidBridgeId(request.id) || !isValidBridgeId(request.bridgeSessionID))
        return;
    const QString file = permissionBridgeRequestPath(root, request.bridgeSessionID, request.id);
    const QString folder = sessionFolderPath(root, requestsFolder, request.bridgeSessionID);
    for (const QString &path : { file, folder })
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
}

} // namespace PermissionPromptBridge
