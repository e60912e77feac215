#include "usage/detail/usage_line_scanner.h"

#include "usage/usage_log_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using simdjson::ondemand::json_type;
using simdjson::ondemand::value;

// A string member; absent for any other kind of value.
std::optional<std::string_view> stringOf(value member)
{
    std::string_view text;
    if (member.get_string().get(text))
        return std::nullopt;
    return text;
}

// A JSON number with a whole value that a 64-bit count holds; absent for anything else.
std::optional<qint64> wholeNumber(value member)
{
    json_type type;
    if (member.type().get(type) || type != json_type::number)
        return std::nullopt;
    simdjson::ondemand::number number;
    if (member.get_number().get(number))
        return std::nullopt; // too big for any of simdjson's number types
    switch (number.get_number_type()) {
    case simdjson::ondemand::number_type::signed_integer:
        return number.get_int64();
    case simdjson::ondemand::number_type::unsigned_integer: {
        const uint64_t unsignedValue = number.get_uint64();
        if (unsignedValue > uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    case simdjson::ondemand::number_type::floating_point_number: {
        const double floating = number.get_double();
        // 2^63 itself is out of range; every double below it in magnitude converts exactly.
        if (!std::isfinite(floating) || std::trunc(floating) != floating
            || std::fabs(floating) >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(floating);
    }
    default:
        return std::nullopt;
    }
}

// The four counts of a usage object, each under its snake-case and its camel-case key.
struct UsageObject {
    bool present = false;
    std::optional<qint64> input, inputCamel, output, outputCamel, creation, creationCamel, cacheRead, readCamel;

    // False when the value is not a well-formed object.
    bool read(value member)
    {
        simdjson::ondemand::object object;
        if (member.get_object().get(object))
            return true; // another kind of value counts as absent
        *this = {};
        present = true;
        for (auto field : object) {
            simdjson::ondemand::field entry;
            std::string_view key;
            if (std::move(field).get(entry) || entry.unescaped_key().get(key))
                return false;
            if (key == "input_tokens")
                input = wholeNumber(entry.value());
            else if (key == "inputTokens")
                inputCamel = wholeNumber(entry.value());
            else if (key == "output_tokens")
                output = wholeNumber(entry.value());
            else if (key == "outputTokens")
                outputCamel = wholeNumber(entry.value());
            else if (key == "cache_creation_input_tokens")
                creation = wholeNumber(entry.value());
            else if (key == "cacheCreationInputTokens")
                creationCamel = wholeNumber(entry.value());
            else if (key == "cache_read_input_tokens")
                cacheRead = wholeNumber(entry.value());
            else if (key == "cacheReadInputTokens")
                readCamel = wholeNumber(entry.value());
        }
        return true;
    }

    // A negative count (which no answer has) reads as 0, so that no sum or figure built on the
    // counts can go below zero.
    void copyTo(ScannedUsageLine &line) const
    {
        const auto count = [](const std::optional<qint64> &snake, const std::optional<qint64> &camel) {
            return std::max<qint64>(0, snake.value_or(camel.value_or(0)));
        };
        line.inputTokens = count(input, inputCamel);
        line.outputTokens = count(output, outputCamel);
        line.cacheCreationTokens = count(creation, creationCamel);
        line.cacheReadTokens = count(cacheRead, readCamel);
    }
};

} // namespace

bool UsageLineScanner::scan(std::string_view paddedLine, ScannedUsageLine &line)
{
    simdjson::ondemand::document document;
    if (m_parser.iterate(paddedLine.data(), paddedLine.size(), paddedLine.size() + simdjson::SIMDJSON_PADDING)
            .get(document))
        return false;
    simdjson::ondemand::object object;
    if (document.get_object().get(object))
        return false;

    std::optional<std::string_view> timestamp, type, topModel, messageModel, messageID, topMessageID, requestID,
        requestIDSnake, cwd, workingDirectory, projectPath;
    bool isSidechain = false;
    UsageObject topUsage, messageUsage;
    for (auto member : object) {
        simdjson::ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key))
            return false;
        if (key == "timestamp") {
            timestamp = stringOf(field.value());
        } else if (key == "type") {
            type = stringOf(field.value());
        } else if (key == "model") {
            topModel = stringOf(field.value());
        } else if (key == "usage") {
            topUsage = {};
            if (!topUsage.read(field.value()))
                return false;
        } else if (key == "message") {
            simdjson::ondemand::object message;
            messageModel = messageID = std::nullopt;
            messageUsage = {};
            if (field.value().get_object().get(message))
                continue;
            for (auto inner : message) {
                simdjson::ondemand::field innerField;
                std::string_view innerKey;
                if (std::move(inner).get(innerField) || innerField.unescaped_key().get(innerKey))
                    return false;
                if (innerKey == "usage") {
                    messageUsage = {};
                    if (!messageUsage.read(innerField.value()))
                        return false;
                } else if (innerKey == "model") {
                    messageModel = stringOf(innerField.value());
                } else if (innerKey == "id") {
                    messageID = stringOf(innerField.value());
                }
            }
        } else if (key == "message_id") {
            topMessageID = stringOf(field.value());
        } else if (key == "requestId") {
            requestID = stringOf(field.value());
        } else if (key == "request_id") {
            requestIDSnake = stringOf(field.value());
        } else if (key == "cwd") {
            cwd = stringOf(field.value());
        } else if (key == "workingDirectory") {
            workingDirectory = stringOf(field.value());
        } else if (key == "projectPath") {
            projectPath = stringOf(field.value());
        } else if (key == "isSidechain") {
            bool flag = false;
            isSidechain = !field.value().get_bool().get(flag) && flag;
        }
    }
    // Nothing may follow the object, and everything before its end must have been well formed.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        return false;

    if (topModel && *topModel == "<synthetic>")
        return false;
    if (!timestamp)
        return false;
    const auto time = UsageLogFormat::parseTimestamp(*timestamp);
    if (!time)
        return false;

    line = {};
    line.timestampNs = *time;
    const bool assistant = type && *type == "assistant";
    const UsageObject &preferred = assistant ? messageUsage : topUsage;
    const UsageObject &other = assistant ? topUsage : messageUsage;
    if (preferred.present)
        preferred.copyTo(line);
    else if (other.present)
        other.copyTo(line);
    line.model = topModel ? topModel : messageModel;
    line.messageId = messageID ? messageID : topMessageID;
    line.requestId = requestID ? requestID : requestIDSnake;
    line.rawProjectPath = cwd ? cwd : (workingDirectory ? workingDirectory : projectPath);
    line.isSidechain = isSidechain;
    return true;
}
