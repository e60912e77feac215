#include "storage/detail/transcript_records.h"

#include "model/json_date.h"
#include "storage/detail/iso_date.h"
#include "storage/detail/transcript_json.h"

#include <QJsonArray>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using TranscriptJson::QtJson;

namespace ClaudeStorageService {

TranscriptRunAccumulator TranscriptRunAccumulator::startingAt(const std::optional<QDateTime> &openedAt)
{
    TranscriptRunAccumulator run;
    run.startedAt = openedAt.value_or(JsonDate::distantPast());
    return run;
}

std::optional<qint64> jsonIntValue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble()) {
        constexpr qint64 notInteger = std::numeric_limits<qint64>::min();
        if (const qint64 exact = value.toInteger(notInteger); exact != notInteger)
            return exact;
        const double raw = value.toDouble();
        // 2^63 is exactly representable; every double below it truncates into range.
        constexpr double bound = 9223372036854775808.0;
        if (!std::isfinite(raw) || raw >= bound || raw < -bound)
            return std::nullopt;
        return qint64(std::trunc(raw));
    }
    if (value.isString()) {
        const QString text = value.toString();
        qsizetype first = 0;
        if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
            first = 1;
        if (first == text.size())
            return std::nullopt;
        for (qsizetype i = first; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return std::nullopt;
        }
        bool ok = false;
        const qint64 parsed = QStringView(text).mid(text[0] == u'+' ? 1 : 0).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return parsed;
    }
    return std::nullopt;
}

std::optional<QString> jsonStringValue(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? u"1"_s : u"0"_s;
    if (value.isDouble()) {
        constexpr qint64 notInteger = std::numeric_limits<qint64>::min();
        if (const qint64 exact = value.toInteger(notInteger); exact != notInteger)
            return QString::number(exact);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

std::optional<QString> firstNonBlankString(
    const std::optional<QJsonObject> &object, std::initializer_list<QLatin1StringView> keys)
{
    if (!object)
        return std::nullopt;
    for (const QLatin1StringView key : keys) {
        const auto text = jsonStringValue(object->value(key));
        if (!text)
            continue;
        QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

namespace {

std::optional<QJsonObject> messageOf(const QJsonObject &record)
{
    const QJsonValue message = record.value("message"_L1);
    if (!message.isObject())
        return std::nullopt;
    return message.toObject();
}

} // namespace

std::optional<qint64> recordContextTokens(const QJsonObject &record)
{
    const auto message = messageOf(record);
    if (!message)
        return std::nullopt;
    const QJsonValue usageValue = message->value("usage"_L1);
    if (!usageValue.isObject())
        return std::nullopt;
    const QJsonObject usage = usageValue.toObject();
    static constexpr std::array keys{ "input_tokens"_L1, "cache_read_input_tokens"_L1,
        "cache_creation_input_tokens"_L1 };
    if (std::ranges::none_of(keys, [&](QLatin1StringView key) { return usage.contains(key); }))
        return std::nullopt;
    qint64 total = 0;
    for (const QLatin1StringView key : keys) {
        const qint64 count = jsonIntValue(usage.value(key)).value_or(0);
        if (__builtin_add_overflow(total, count, &total))
            total = count > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return qMax<qint64>(total, 0);
}

std::optional<QString> recordMessageID(const QJsonObject &record)
{
    const auto nonBlank = [](const QJsonValue &value) -> std::optional<QString> {
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString();
        return std::nullopt;
    };
    if (const auto message = messageOf(record)) {
        if (auto id = nonBlank(message->value("id"_L1)))
            return id;
    }
    return nonBlank(record.value("id"_L1));
}

QString recordStopReason(const QJsonObject &record)
{
    return TranscriptJson::stopReason<QtJson>(QJsonValue(record));
}

AssistantContent parseAssistantContent(const QJsonObject &record)
{
    QList<ParsedToolUse> toolUses;
    const auto parts = TranscriptJson::assistantContent<QtJson>(QJsonValue(record), [&](const QJsonValue &value) {
        const QJsonObject block = value.toObject();
        const QJsonValue input = block.value("input"_L1);
        const std::optional<QJsonObject> inputObject
            = input.isObject() ? std::optional(input.toObject()) : std::nullopt;
        ParsedToolUse use;
        use.id = jsonStringValue(block.value("id"_L1))
                     .value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        use.name = jsonStringValue(block.value("name"_L1)).value_or(u"Tool"_s);
        if (inputObject)
            use.command = jsonStringValue(inputObject->value("command"_L1)).value_or(QString()).trimmed();
        use.path = firstNonBlankString(inputObject,
            { "path"_L1, "file_path"_L1, "filePath"_L1, "filepath"_L1, "target_path"_L1, "targetPath"_L1,
                "relative_path"_L1, "relativePath"_L1 });
        toolUses.append(std::move(use));
    });
    return { parts.text, parts.thinking, std::move(toolUses) };
}

QList<ParsedToolResult> parseToolResults(const QJsonObject &record)
{
    QList<ParsedToolResult> results;
    TranscriptJson::forEachMessageBlock<QtJson>(QJsonValue(record), [&](const QJsonValue &value) {
        const QJsonObject block = value.toObject();
        if (block.value("type"_L1) != "tool_result"_L1)
            return;
        ParsedToolResult result;
        const QJsonValue content = block.value("content"_L1);
        if (content.isString())
            result.content = content.toString().trimmed();
        else if (!content.isUndefined())
            result.content = transcriptContentText(content);
        result.toolUseID = jsonStringValue(block.value("tool_use_id"_L1));
        result.isError = QtJson::boolean(block.value("is_error"_L1)).value_or(false);
        results.append(std::move(result));
    });
    return results;
}

QString transcriptRecordText(const QJsonObject &record)
{
    return TranscriptJson::recordText<QtJson>(QJsonValue(record));
}

QString transcriptContentText(const QJsonValue &content)
{
    return TranscriptJson::contentText<QtJson>(content);
}

std::optional<QString> transcriptContentBlockText(const QJsonObject &block)
{
    return TranscriptJson::blockText<QtJson>(QJsonValue(block));
}

std::optional<QDateTime> parseTranscriptTimestamp(QStringView text)
{
    return IsoDate::parse(text, true);
}

std::optional<qint64> parseTranscriptTimestampMsecs(std::string_view text)
{
    return IsoDate::parseMsecs(text, true);
}

} // namespace ClaudeStorageService
