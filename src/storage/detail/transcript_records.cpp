#include "storage/detail/transcript_records.h"

#include "model/json_date.h"
#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/timeline_text.h"
#include "model/uuid_text.h"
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
using JsonAccess::QtJson;

namespace ClaudeStorageService {

size_t LoggedTimelineKeys::keyHash(QStringView text)
{
    // FNV-1a over the key's code units. ASCII text (nearly every line) is hashed as its key would be
    // written, without writing it.
    static constexpr quint64 basis = 14695981039346656037ULL;
    quint64 hash = basis;
    const auto mix = [&hash](char16_t unit) {
        hash = (hash ^ unit) * 1099511628211ULL;
        return true;
    };
    if (MessageText::forEachAsciiComparisonUnit(text, mix) == MessageText::ComparisonWalk::Ended)
        return size_t(hash);
    hash = basis;
    for (const QChar character : TimelineText::timelineDedupKey(text))
        mix(character.unicode());
    return size_t(hash);
}

bool LoggedTimelineKeys::contains(size_t hash, QStringView text, const QList<AgentRunLogEntry> &entries) const
{
    const auto [first, end] = m_entries.equal_range(hash);
    if (first == end)
        return false;
    const QString key = TimelineText::timelineDedupKey(text);
    return std::any_of(
        first, end, [&](qsizetype entry) { return TimelineText::hasTimelineDedupKey(entries[entry].text, key); });
}

TranscriptRunAccumulator TranscriptRunAccumulator::startingAt(const std::optional<QDateTime> &openedAt)
{
    TranscriptRunAccumulator run;
    run.startedAt = openedAt.value_or(JsonDate::distantPast());
    return run;
}

template <class J> std::optional<qint64> recordContextTokens(const typename J::Value &record)
{
    const auto message = JsonAccess::objectMember<J>(record, "message"_L1);
    if (!message)
        return std::nullopt;
    const auto usage = JsonAccess::objectMember<J>(*message, "usage"_L1);
    if (!usage)
        return std::nullopt;
    static constexpr std::array keys{ "input_tokens"_L1, "cache_read_input_tokens"_L1,
        "cache_creation_input_tokens"_L1 };
    bool named = false;
    qint64 total = 0;
    for (const QLatin1StringView key : keys) {
        const auto value = J::member(*usage, key);
        if (!value)
            continue;
        named = true;
        const qint64 count = JsonAccess::looseInteger<J>(*value).value_or(0);
        if (__builtin_add_overflow(total, count, &total))
            total = count > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    if (!named)
        return std::nullopt;
    return qMax<qint64>(total, 0);
}

template <class J> std::optional<QString> recordMessageID(const typename J::Value &record)
{
    if (const auto message = JsonAccess::objectMember<J>(record, "message"_L1)) {
        if (auto id = PlainText::nonBlank(JsonAccess::stringMember<J>(*message, "id"_L1)))
            return id;
    }
    return PlainText::nonBlank(JsonAccess::stringMember<J>(record, "id"_L1));
}

template <class J> AssistantContent parseAssistantContent(const typename J::Value &record)
{
    QList<ParsedToolUse> toolUses;
    const auto parts = TranscriptJson::assistantContent<J>(record, [&](const typename J::Value &block) {
        const auto scalar = [&](const typename J::Value &object, QLatin1StringView key) -> std::optional<QString> {
            const auto value = J::member(object, key);
            return value ? JsonAccess::scalarText<J>(*value) : std::nullopt;
        };
        ParsedToolUse use;
        if (auto id = scalar(block, "id"_L1))
            use.id = std::move(*id);
        else
            use.id = UuidText::random();
        use.name = scalar(block, "name"_L1).value_or(u"Tool"_s);
        if (const auto input = JsonAccess::objectMember<J>(block, "input"_L1)) {
            use.command = scalar(*input, "command"_L1).value_or(QString()).trimmed();
            use.path = JsonAccess::firstScalarText<J>(*input,
                { "path"_L1, "file_path"_L1, "filePath"_L1, "filepath"_L1, "target_path"_L1, "targetPath"_L1,
                    "relative_path"_L1, "relativePath"_L1 });
        }
        toolUses.append(std::move(use));
    });
    return { parts.text, parts.thinking, std::move(toolUses) };
}

template <class J> QList<ParsedToolResult> parseToolResults(const typename J::Value &record)
{
    QList<ParsedToolResult> results;
    TranscriptJson::forEachMessageBlock<J>(record, [&](const typename J::Value &block) {
        if (JsonAccess::stringMember<J>(block, "type"_L1) != "tool_result"_L1)
            return;
        ParsedToolResult result;
        if (const auto content = J::member(block, "content"_L1)) {
            if (J::isString(*content))
                result.content = J::string(*content).trimmed();
            else
                result.content = TranscriptJson::contentText<J>(*content);
        }
        if (const auto id = J::member(block, "tool_use_id"_L1))
            result.toolUseID = JsonAccess::scalarText<J>(*id);
        if (const auto isError = J::member(block, "is_error"_L1))
            result.isError = J::boolean(*isError).value_or(false);
        results.append(std::move(result));
    });
    return results;
}

#define CORVANE_RECORD_READERS(J)                                                                                      \
    template std::optional<qint64> recordContextTokens<J>(const J::Value &);                                           \
    template std::optional<QString> recordMessageID<J>(const J::Value &);                                              \
    template AssistantContent parseAssistantContent<J>(const J::Value &);                                              \
    template QList<ParsedToolResult> parseToolResults<J>(const J::Value &);
CORVANE_RECORD_READERS(QtJson)
CORVANE_RECORD_READERS(JsonAccess::SimdJson)
#undef CORVANE_RECORD_READERS

std::optional<qint64> recordContextTokens(const QJsonObject &record)
{
    return recordContextTokens<QtJson>(QJsonValue(record));
}

std::optional<QString> recordMessageID(const QJsonObject &record)
{
    return recordMessageID<QtJson>(QJsonValue(record));
}

QString recordStopReason(const QJsonObject &record)
{
    return TranscriptJson::stopReason<QtJson>(QJsonValue(record));
}

AssistantContent parseAssistantContent(const QJsonObject &record)
{
    return parseAssistantContent<QtJson>(QJsonValue(record));
}

QList<ParsedToolResult> parseToolResults(const QJsonObject &record)
{
    return parseToolResults<QtJson>(QJsonValue(record));
}

QString transcriptRecordText(const QJsonObject &record)
{
    return TranscriptJson::recordText<QtJson>(QJsonValue(record));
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
