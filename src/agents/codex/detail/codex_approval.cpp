#include "agents/codex/detail/codex_approval.h"

#include "json/json_access.h"
#include "model/plain_text.h"

#include <QJsonDocument>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

struct ApprovalMethod {
    QLatin1StringView method;
    AgentApprovalRequest::Vocabulary vocabulary;
    AgentApprovalRequest::Kind kind;
};

constexpr std::array approvalMethods{
    ApprovalMethod{ "item/commandExecution/requestApproval"_L1, AgentApprovalRequest::Vocabulary::CodexV2,
        AgentApprovalRequest::Kind::Command },
    ApprovalMethod{ "item/fileChange/requestApproval"_L1, AgentApprovalRequest::Vocabulary::CodexV2,
        AgentApprovalRequest::Kind::FileChange },
    ApprovalMethod{
        "execCommandApproval"_L1, AgentApprovalRequest::Vocabulary::CodexLegacy, AgentApprovalRequest::Kind::Command },
    ApprovalMethod{ "applyPatchApproval"_L1, AgentApprovalRequest::Vocabulary::CodexLegacy,
        AgentApprovalRequest::Kind::FileChange },
};

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString trimmedPath(const QJsonObject &change)
{
    return JsonAccess::string(change, "path"_L1).value_or(QString()).trimmed();
}

QString changeKind(const QJsonObject &change)
{
    const QJsonValue kind = change.value("kind"_L1);
    if (kind.isObject())
        return JsonAccess::string(kind.toObject(), "type"_L1).value_or(u"update"_s);
    return JsonAccess::string(kind).value_or(u"update"_s);
}

} // namespace

std::optional<QString> commandText(const QJsonValue &value)
{
    if (value.isString())
        return PlainText::nonBlankTrimmed(value.toString());
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const QLatin1StringView key :
            { "command"_L1, "commandLine"_L1, "displayCommand"_L1, "text"_L1, "argv"_L1, "cmd"_L1 }) {
            if (object.contains(key)) {
                if (auto found = commandText(object.value(key)))
                    return found;
            }
        }
        return std::nullopt;
    }
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    bool allStrings = true;
    QStringList words;
    for (const QJsonValue &element : array) {
        allStrings = allStrings && element.isString();
        words.append(element.toString());
    }
    if (allStrings)
        return PlainText::nonBlankTrimmed(words.join(u' '));
    for (const QJsonValue &element : array) {
        if (auto found = commandText(element))
            return found;
    }
    return std::nullopt;
}

QString commandApprovalSummary(const QJsonObject &params)
{
    for (const QLatin1StringView key :
        { "proposedExec"_L1, "command"_L1, "parsedCmd"_L1, "commandActions"_L1, "item"_L1 }) {
        if (params.contains(key)) {
            if (auto found = commandText(params.value(key)))
                return *found;
        }
    }
    return u"Run a command"_s;
}

QJsonArray fileChanges(const QJsonObject &params)
{
    for (const QLatin1StringView key : { "changes"_L1, "fileChanges"_L1, "files"_L1 }) {
        const QJsonValue member = params.value(key);
        if (member.isArray()) {
            const QJsonArray list = member.toArray();
            bool allObjects = true;
            for (const QJsonValue &element : list)
                allObjects = allObjects && element.isObject();
            if (allObjects)
                return list;
        } else if (member.isObject()) {
            const QJsonObject byPath = member.toObject();
            QJsonArray changes;
            for (auto it = byPath.begin(); it != byPath.end(); ++it) {
                QJsonObject change = it.value().toObject();
                change.insert("path"_L1, it.key());
                changes.append(change);
            }
            return changes;
        }
    }
    return {};
}

QString fileChangeSummary(const QJsonArray &changes)
{
    QStringList names;
    for (const QJsonValue &change : changes) {
        const QString path = JsonAccess::string(change.toObject(), "path"_L1).value_or(QString());
        const QString name = path.section(u'/', -1).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    if (names.isEmpty())
        return u"Apply file changes"_s;
    if (names.size() == 1)
        return u"Edit "_s + names.first();
    return u"Edit %1 files: %2"_s.arg(names.size()).arg(names.join(u", "_s));
}

std::optional<QString> patchText(const QJsonArray &changes)
{
    if (changes.isEmpty())
        return std::nullopt;
    QStringList lines{ u"*** Begin Patch"_s };
    const qsizetype header = lines.size();
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        const QString path = trimmedPath(change);
        if (path.isEmpty())
            continue;
        const QString kind = changeKind(change);
        const std::optional<QString> diff = JsonAccess::string(change, "diff"_L1);
        if (kind == "add"_L1) {
            lines.append(u"*** Add File: "_s + path);
            QStringList diffLines = diff.value_or(QString()).split(u'\n');
            while (!diffLines.isEmpty() && diffLines.last().isEmpty())
                diffLines.removeLast();
            for (const QString &line : std::as_const(diffLines))
                lines.append(u'+' + line);
        } else if (kind == "delete"_L1) {
            lines.append(u"*** Delete File: "_s + path);
        } else {
            lines.append(u"*** Update File: "_s + path);
            const QString moveTo = JsonAccess::string(change, "movePath"_L1)
                                       .value_or(JsonAccess::string(change, "move_path"_L1).value_or(QString()))
                                       .trimmed();
            if (!moveTo.isEmpty())
                lines.append(u"*** Move to: "_s + moveTo);
            lines.append(diff.value_or(QString()).split(u'\n'));
        }
    }
    if (lines.size() == header)
        return std::nullopt;
    lines.append(u"*** End Patch"_s);
    return lines.join(u'\n');
}

std::optional<AgentApprovalRequest> makeApprovalRequest(const QString &method, const QJsonValue &id,
    const QJsonObject &params, const std::optional<QJsonArray> &capturedChanges)
{
    const auto entry = std::find_if(approvalMethods.begin(), approvalMethods.end(),
        [&](const ApprovalMethod &candidate) { return method == candidate.method; });
    if (entry == approvalMethods.end())
        return std::nullopt;
    const std::optional<AgentApprovalRequest::RequestID> requestID = AgentApprovalRequest::RequestID::fromJsonValue(id);
    if (!requestID)
        return std::nullopt;

    AgentApprovalRequest request;
    request.id = *requestID;
    request.vocabulary = entry->vocabulary;
    request.kind = entry->kind;
    if (entry->kind == AgentApprovalRequest::Kind::FileChange) {
        const QJsonArray changes = capturedChanges.value_or(fileChanges(params));
        request.summary = fileChangeSummary(changes);
        if (const std::optional<QString> patch = patchText(changes))
            request.detailJSON = compactJson({ { "patch"_L1, *patch } });
        else
            request.detailJSON = compactJson(params);
    } else {
        request.summary = commandApprovalSummary(params);
        request.detailJSON = compactJson(params);
    }
    request.reason = PlainText::nonBlankTrimmed(JsonAccess::string(params, "reason"_L1).value_or(QString()));
    request.itemID = PlainText::nonBlankTrimmed(
        JsonAccess::string(params, "itemId"_L1).or_else([&] { return JsonAccess::string(params, "item_id"_L1); }));
    for (const QJsonValue &decision : params.value("availableDecisions"_L1).toArray()) {
        if (decision.isString())
            request.availableDecisions.append(decision.toString());
    }
    return request;
}

} // namespace CodexCLIService
