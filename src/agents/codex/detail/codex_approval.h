#pragma once

#include "model/agent_approval_request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// How the app-server's approval requests become AgentApprovalRequest values. The server asks
// through four methods, two of each vocabulary: a command to run, or file changes to apply.
namespace CodexCLIService {

// The request for an approval method (and an id that is a number or a string), else nothing.
// `capturedChanges` are the changes of the request's item as its item/started reported them; they
// win over what the request's own parameters hold.
std::optional<AgentApprovalRequest> makeApprovalRequest(const QString &method, const QJsonValue &id,
    const QJsonObject &params, const std::optional<QJsonArray> &capturedChanges = std::nullopt);

// The command a command approval asks about, as one line; "Run a command" when none is found.
QString commandApprovalSummary(const QJsonObject &params);

// A command as one line: a string, a list of words, or the first usable member of an object or
// element of a list; nothing when there is none.
std::optional<QString> commandText(const QJsonValue &value);

// The change objects of a file-change request: its "changes", "fileChanges" or "files", as a list
// or as an object keyed by path.
QJsonArray fileChanges(const QJsonObject &params);

// "Apply file changes", "Edit <name>" or "Edit <n> files: <names>".
QString fileChangeSummary(const QJsonArray &changes);

// The changes as one patch in the "*** Begin Patch" format; nothing when no change names a path.
std::optional<QString> patchText(const QJsonArray &changes);

} // namespace CodexCLIService
