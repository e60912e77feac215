#include "model/agent_run_record.h"

#include "model/model_hash.h"
#include "model/model_logging.h"
#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/text_order.h"
#include "model/uuid_text.h"

#include <QStringList>
#include <QUuid>

using namespace Qt::StringLiterals;

QJsonObject AgentRunEditedFile::toJson() const
{
    return { { "path"_L1, path }, { "additions"_L1, additions }, { "deletions"_L1, deletions },
        { "tooLargeToRenderInline"_L1, tooLargeToRenderInline } };
}

Decoded<AgentRunEditedFile> AgentRunEditedFile::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    AgentRunEditedFile file{ in.requiredString("path"_L1), in.requiredInteger("additions"_L1),
        in.requiredInteger("deletions"_L1), in.requiredBool("tooLargeToRenderInline"_L1) };
    return in.result(std::move(file));
}

QJsonObject AgentRunSummary::toJson() const
{
    return { { "files"_L1, files }, { "additions"_L1, additions }, { "deletions"_L1, deletions } };
}

Decoded<AgentRunSummary> AgentRunSummary::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    const AgentRunSummary summary{ in.requiredInteger("files"_L1), in.requiredInteger("additions"_L1),
        in.requiredInteger("deletions"_L1) };
    return in.result(summary);
}

AgentRunSummary AgentRunSummary::fromEditedFiles(const QList<AgentRunEditedFile> &editedFiles)
{
    AgentRunSummary summary{ editedFiles.size(), 0, 0 };
    for (const AgentRunEditedFile &file : editedFiles) {
        summary.additions += std::max<qint64>(0, file.additions);
        summary.deletions += std::max<qint64>(0, file.deletions);
    }
    return summary;
}

QString editedFilesSummaryText(const QList<AgentRunEditedFile> &files, qint64 additions, qint64 deletions)
{
    QStringList names;
    names.reserve(files.size());
    for (const AgentRunEditedFile &file : files) {
        const QString name = PathText::lastPathComponent(file.path);
        names.append(name.isEmpty() ? file.path : name);
    }
    // One multi-argument arg(), so a "%2" inside a file name is never replaced.
    return u"Edited %1 (+%2 -%3)"_s.arg(names.join(", "_L1), QString::number(additions), QString::number(deletions));
}

QJsonObject FileUndoSnapshot::toJson() const
{
    QJsonObject json{ { "exists"_L1, exists } };
    JsonEncoding::insertOptional(json, "text"_L1, text);
    return json;
}

Decoded<FileUndoSnapshot> FileUndoSnapshot::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    FileUndoSnapshot snapshot{ in.requiredBool("exists"_L1), in.optionalString("text"_L1) };
    return in.result(std::move(snapshot));
}

QJsonObject AgentTodoItem::toJson() const
{
    QJsonObject json{ { "content"_L1, content }, { "status"_L1, status } };
    JsonEncoding::insertOptional(json, "activeForm"_L1, activeForm);
    return json;
}

Decoded<AgentTodoItem> AgentTodoItem::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    AgentTodoItem item{ in.requiredString("content"_L1), in.requiredString("status"_L1),
        in.optionalString("activeForm"_L1) };
    return in.result(std::move(item));
}

QString AgentTodoItem::normalizedStatus() const
{
    return status.trimmed().toLower().replace(u'-', u'_');
}

bool AgentTodoItem::isCompleted() const
{
    return normalizedStatus() == "completed"_L1;
}

bool AgentTodoItem::isInProgress() const
{
    return normalizedStatus() == "in_progress"_L1;
}

QString AgentTodoItem::displayText() const
{
    if (!isInProgress())
        return content;
    if (activeForm && !activeForm->trimmed().isEmpty())
        return *activeForm;
    return content;
}

QJsonObject AgentRunRecord::toJson(JsonDateForm dateForm) const
{
    QJsonObject json{
        { "id"_L1, id },
        { "runID"_L1, runID },
        { "messageID"_L1, messageID },
        { "showsInlineChatDisplay"_L1, showsInlineChatDisplay },
        { "startedAt"_L1, JsonDate::encode(startedAt, dateForm) },
        { "status"_L1,
            status == AgentRunStatus::Completed && unrecognizedStatus ? *unrecognizedStatus : rawValue(status) },
        { "currentActivity"_L1, rawValue(currentActivity) },
        { "activityHistory"_L1,
            JsonEncoding::array(activityHistory, [](AgentActivityLabel label) { return rawValue(label); }) },
        { "logEntries"_L1,
            JsonEncoding::array(
                logEntries, [dateForm](const AgentRunLogEntry &entry) { return entry.toJson(dateForm); }) },
        { "isLogTruncated"_L1, isLogTruncated },
        { "finalSummary"_L1, finalSummary },
        { "fileSummary"_L1, fileSummary.toJson() },
        { "editedFiles"_L1,
            JsonEncoding::array(editedFiles, [](const AgentRunEditedFile &file) { return file.toJson(); }) },
        { "wereChangesUndone"_L1, wereChangesUndone },
        { "isLogExpanded"_L1, isLogExpanded },
        { "isPlanRun"_L1, isPlanRun },
        { "hadPlanQuestions"_L1, hadPlanQuestions },
    };
    JsonEncoding::insertOptional(json, "sessionID"_L1, sessionID);
    JsonEncoding::insertOptional(json, "assistantMessageID"_L1, assistantMessageID);
    if (finishedAt)
        json.insert("finishedAt"_L1, JsonDate::encode(*finishedAt, dateForm));
    JsonEncoding::insertOptional(json, "durationSeconds"_L1, durationSeconds);
    if (persistedInlineDiffLinesByPath) {
        json.insert("persistedInlineDiffLinesByPath"_L1,
            JsonEncoding::map(*persistedInlineDiffLinesByPath, [](const QList<GitDiffLine> &lines) {
                return JsonEncoding::array(lines, [](const GitDiffLine &line) { return line.toJson(); });
            }));
    }
    if (persistedPreEditSnapshotsByPath) {
        json.insert("persistedPreEditSnapshotsByPath"_L1,
            JsonEncoding::map(
                *persistedPreEditSnapshotsByPath, [](const FileUndoSnapshot &snapshot) { return snapshot.toJson(); }));
    }
    JsonEncoding::insertOptional(json, "diffBaselineRef"_L1, diffBaselineRef);
    JsonEncoding::insertOptional(json, "diffFinalRef"_L1, diffFinalRef);
    JsonEncoding::insertOptional(json, "planFilePath"_L1, planFilePath);
    if (modelProvider)
        json.insert("modelProvider"_L1, rawValue(*modelProvider));
    JsonEncoding::insertOptional(json, "modelLabel"_L1, modelLabel);
    JsonEncoding::insertOptional(json, "reasoningLabel"_L1, reasoningLabel);
    JsonEncoding::insertOptional(json, "reasoningTint"_L1, reasoningTint);
    return json;
}

namespace {

QString newRecordID()
{
    return UuidText::random();
}

// A closed-set value that a newer version may have written: a text this version does not know
// becomes `fallback` (or unset when there is none) instead of failing the record.
template <RawEnum E>
std::optional<E> enumOrFallback(JsonDecoder &in, QLatin1StringView key, std::optional<E> fallback, const QString &id)
{
    const auto raw = in.optionalString(key);
    if (!raw)
        return std::nullopt;
    if (const auto known = fromRawValue<E>(*raw))
        return known;
    qCWarning(lcCorvaneModel).nospace() << "run record " << id << ": unknown " << key << " " << *raw << ", read as "
                                        << (fallback ? rawValue(*fallback) : u"unset"_s);
    return fallback;
}

Decoded<AgentActivityLabel> activityOrThinking(const QJsonValue &value)
{
    if (!value.isString())
        return std::unexpected(DecodeError{ DecodeError::Kind::WrongType, {} });
    if (const auto known = fromRawValue<AgentActivityLabel>(value.toString()))
        return *known;
    qCWarning(lcCorvaneModel) << "run record: unknown activity" << value.toString()
                              << "in its history, read as thinking";
    return AgentActivityLabel::Thinking;
}

// The diff lines of one file. A line whose kind this version does not know is left out; any
// other fault fails the list.
Decoded<QList<GitDiffLine>> diffLinesKeepingKnownKinds(const QJsonValue &value)
{
    if (!value.isArray())
        return std::unexpected(DecodeError{ DecodeError::Kind::WrongType, {} });
    const QJsonArray array = value.toArray();
    QList<GitDiffLine> lines;
    lines.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isObject())
            return std::unexpected(DecodeError{ DecodeError::Kind::WrongType, u"[%1]"_s.arg(i) });
        auto line = GitDiffLine::fromJson(element.toObject());
        if (line) {
            lines.append(std::move(*line));
        } else if (line.error() == DecodeError{ DecodeError::Kind::UnknownValue, u"kind.type"_s }) {
            qCWarning(lcCorvaneModel) << "run record: left out a diff line of an unknown kind";
        } else {
            return std::unexpected(line.error().within(u"[%1]"_s.arg(i)));
        }
    }
    return lines;
}

} // namespace

Decoded<AgentRunRecord> AgentRunRecord::fromJson(const QJsonObject &json, JsonDateForm dateForm)
{
    JsonDecoder in(json);
    AgentRunRecord record;
    record.id = PlainText::nonBlankTrimmed(in.optionalString("id"_L1)).value_or(newRecordID());
    record.runID = PlainText::nonBlankTrimmed(in.optionalString("runID"_L1)).value_or(record.id);
    record.messageID = PlainText::nonBlankTrimmed(in.optionalString("messageID"_L1)).value_or(record.id);
    record.showsInlineChatDisplay = in.optionalBool("showsInlineChatDisplay"_L1).value_or(true);
    record.sessionID = in.optionalString("sessionID"_L1);
    record.assistantMessageID = in.optionalString("assistantMessageID"_L1);
    record.startedAt = in.optionalDate("startedAt"_L1, dateForm).value_or(JsonDate::distantPast());
    record.finishedAt = in.optionalDate("finishedAt"_L1, dateForm);
    record.durationSeconds = in.optionalDouble("durationSeconds"_L1);
    record.status = enumOrFallback<AgentRunStatus>(in, "status"_L1, AgentRunStatus::Completed, record.id)
                        .value_or(AgentRunStatus::Completed);
    if (const auto raw = in.optionalString("status"_L1); raw && !fromRawValue<AgentRunStatus>(*raw))
        record.unrecognizedStatus = *raw;
    record.currentActivity
        = enumOrFallback<AgentActivityLabel>(in, "currentActivity"_L1, AgentActivityLabel::Thinking, record.id)
              .value_or(AgentActivityLabel::Thinking);
    record.activityHistory
        = in.optionalList("activityHistory"_L1, &activityOrThinking).value_or(QList{ record.currentActivity });
    record.logEntries = in.optionalList("logEntries"_L1, JsonDecoding::object([dateForm](const QJsonObject &entry) {
                              return AgentRunLogEntry::fromJson(entry, dateForm);
                          }))
                            .value_or(QList<AgentRunLogEntry>());
    record.isLogTruncated = in.optionalBool("isLogTruncated"_L1).value_or(false);
    record.finalSummary = in.optionalString("finalSummary"_L1).value_or(QString());
    record.editedFiles = in.optionalList("editedFiles"_L1, JsonDecoding::object(&AgentRunEditedFile::fromJson))
                             .value_or(QList<AgentRunEditedFile>());
    record.fileSummary = in.optionalRecord("fileSummary"_L1, &AgentRunSummary::fromJson)
                             .value_or(AgentRunSummary::fromEditedFiles(record.editedFiles));
    record.persistedInlineDiffLinesByPath
        = in.optionalMap("persistedInlineDiffLinesByPath"_L1, &diffLinesKeepingKnownKinds);
    record.persistedPreEditSnapshotsByPath
        = in.optionalMap("persistedPreEditSnapshotsByPath"_L1, JsonDecoding::object(&FileUndoSnapshot::fromJson));
    record.diffBaselineRef = in.optionalString("diffBaselineRef"_L1);
    record.diffFinalRef = in.optionalString("diffFinalRef"_L1);
    record.wereChangesUndone = in.optionalBool("wereChangesUndone"_L1).value_or(false);
    record.isLogExpanded = in.optionalBool("isLogExpanded"_L1).value_or(false);
    record.isPlanRun = in.optionalBool("isPlanRun"_L1).value_or(false);
    record.hadPlanQuestions = in.optionalBool("hadPlanQuestions"_L1).value_or(false);
    record.planFilePath = PlainText::nonBlankTrimmed(in.optionalString("planFilePath"_L1));
    record.modelProvider = enumOrFallback<AIProvider>(in, "modelProvider"_L1, std::nullopt, record.id);
    record.modelLabel = in.optionalString("modelLabel"_L1);
    record.reasoningLabel = in.optionalString("reasoningLabel"_L1);
    record.reasoningTint = in.optionalString("reasoningTint"_L1);
    return in.result(std::move(record));
}

QList<AgentRunRecord> AgentRunRecord::listFromJson(
    const QJsonArray &array, JsonDateForm dateForm, QList<DecodeError> *skipped)
{
    QList<AgentRunRecord> records;
    records.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        auto record = element.isObject() ? fromJson(element.toObject(), dateForm)
                                         : Decoded<AgentRunRecord>(std::unexpect, DecodeError::Kind::WrongType);
        if (record) {
            records.append(std::move(*record));
            continue;
        }
        const DecodeError error = record.error().within(u"[%1]"_s.arg(i));
        qCWarning(lcCorvaneModel) << "left out a run record that cannot be read:" << userMessage(error);
        if (skipped)
            skipped->append(error);
    }
    return records;
}

QJsonArray AgentRunRecord::listToJson(const QList<AgentRunRecord> &records, JsonDateForm dateForm)
{
    return JsonEncoding::array(records, [dateForm](const AgentRunRecord &record) { return record.toJson(dateForm); });
}

void setCurrentActivity(AgentActivityLabel label, AgentRunRecord &record)
{
    record.currentActivity = label;
    if (record.activityHistory.isEmpty() || record.activityHistory.last() != label)
        record.activityHistory.append(label);
}

size_t qHash(const AgentRunEditedFile &file, size_t seed)
{
    return ModelHash::fields(seed, file.path, file.additions, file.deletions, file.tooLargeToRenderInline);
}

size_t qHash(const AgentRunSummary &summary, size_t seed)
{
    return ModelHash::fields(seed, summary.files, summary.additions, summary.deletions);
}

size_t qHash(const FileUndoSnapshot &snapshot, size_t seed)
{
    return ModelHash::fields(seed, snapshot.exists, snapshot.text);
}

size_t qHash(const AgentTodoItem &item, size_t seed)
{
    return ModelHash::fields(seed, item.content, item.status, item.activeForm);
}

size_t qHash(const AgentRunRecord &record, size_t seed)
{
    return ModelHash::fields(seed, record.id, record.runID, record.messageID, record.showsInlineChatDisplay,
        record.sessionID, record.assistantMessageID, record.startedAt, record.finishedAt, record.durationSeconds,
        record.status, record.unrecognizedStatus, record.currentActivity, record.activityHistory, record.logEntries,
        record.isLogTruncated, record.finalSummary, record.fileSummary, record.editedFiles,
        record.persistedInlineDiffLinesByPath, record.persistedPreEditSnapshotsByPath, record.diffBaselineRef,
        record.diffFinalRef, record.wereChangesUndone, record.isLogExpanded, record.isPlanRun, record.hadPlanQuestions,
        record.planFilePath, record.modelProvider, record.modelLabel, record.reasoningLabel, record.reasoningTint);
}

bool editedFilePrecedes(const AgentRunEditedFile &a, const AgentRunEditedFile &b)
{
    return localizedCaseInsensitivePrecedes(a.path, b.path);
}

bool agentRunRecordStartPrecedes(const AgentRunRecord &a, const AgentRunRecord &b)
{
    return a.startedAt < b.startedAt;
}
