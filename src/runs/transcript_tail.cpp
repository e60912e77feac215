#include "runs/transcript_tail.h"

#include "model/plain_text.h"
#include "runs/file_reads.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace TranscriptTail {

namespace {

// The lines of the text that hold a JSON object, last first.
template <typename Visit> void visitRecordsFromTheEnd(const QString &text, Visit visit)
{
    const QList<QStringView> lines = PlainText::splitLines(text, PlainText::CrLf::OneBreak);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line->toUtf8());
        if (!document.isObject())
            continue;
        if (!visit(document.object()))
            return;
    }
}

std::optional<QString> leniently(const QString &path, qint64 bytes)
{
    return FileReads::readTextFileTail(path, bytes, FileReads::TailDecoding::Lenient);
}

} // namespace

QString recordStopReason(const QJsonObject &record)
{
    QJsonValue reason;
    if (const QJsonValue message = record.value("message"_L1); message.isObject())
        reason = message.toObject().value("stop_reason"_L1);
    if (!reason.isString())
        reason = record.value("stop_reason"_L1);
    return reason.isString() ? reason.toString().trimmed().toLower() : QString();
}

bool textShowsTurnEnd(const QString &text)
{
    bool ended = false;
    visitRecordsFromTheEnd(text, [&](const QJsonObject &record) {
        const QJsonValue type = record.value("type"_L1);
        const QString kind = type.isString() ? type.toString() : QString();
        if (kind == "progress"_L1) {
            const QJsonValue hook = record.value("data"_L1).toObject().value("hookName"_L1);
            ended = hook.isString() && hook.toString().toLower().contains("subagentstop"_L1);
            return false;
        }
        if (kind == "assistant"_L1) {
            ended = recordStopReason(record) == "end_turn"_L1;
            return false;
        }
        return true;
    });
    return ended;
}

bool fileShowsTurnEnd(const QString &path)
{
    const std::optional<QString> text = leniently(path, turnEndTailBytes);
    return text && textShowsTurnEnd(*text);
}

SubagentTranscriptSnapshot subagentSnapshotFromText(const QString &text)
{
    std::optional<QString> activity;
    bool isCompleted = false;
    std::optional<QString> model;
    visitRecordsFromTheEnd(text, [&](const QJsonObject &record) {
        if (!model)
            model = SubagentTranscriptLines::rolloutLineModel(record);
        if (!activity) {
            auto snapshot = SubagentTranscriptLines::rolloutOrHookLineActivity(record);
            if (!snapshot)
                snapshot = SubagentTranscriptLines::claudeAssistantLineActivity(record);
            if (snapshot) {
                activity = snapshot->activity;
                isCompleted = snapshot->isCompleted;
                if (snapshot->model)
                    model = snapshot->model;
            }
        }
        return !(activity && model);
    });
    return { activity.value_or(u"Thinking"_s), activity ? isCompleted : false, model };
}

std::optional<SubagentTranscriptSnapshot> subagentSnapshotOfFile(const QString &path)
{
    const std::optional<QString> text = leniently(path, snapshotTailBytes);
    if (!text || text->isEmpty())
        return std::nullopt;
    return subagentSnapshotFromText(*text);
}

} // namespace TranscriptTail
