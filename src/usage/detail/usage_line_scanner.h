#pragma once

// Internal to the usage area: one usage line read with simdjson on demand. Only the members a
// usage record needs are decoded; everything else (thinking, tool input, content) is stepped over.

#include <QtGlobal>

#include <optional>
#include <simdjson.h>
#include <string_view>

// What a usage line holds; a count that is negative reads as 0. The texts are views into the scanner's buffers, valid
// until the next scan.
struct ScannedUsageLine {
    qint64 timestampNs = 0;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 cacheCreationTokens = 0;
    qint64 cacheReadTokens = 0;
    std::optional<std::string_view> model;
    std::optional<std::string_view> messageId;
    std::optional<std::string_view> requestId;
    // The first string of "cwd", "workingDirectory" and "projectPath"; absent when none is a string
    // (only then does the file's fallback apply).
    std::optional<std::string_view> rawProjectPath;
    // "isSidechain": true (a side question's or a subagent's transcript); false for any other value.
    bool isSidechain = false;
};

class UsageLineScanner
{
public:
    // Reads a line whose buffer holds at least simdjson::SIMDJSON_PADDING readable bytes after its
    // end. False when the line gives no usage record.
    bool scan(std::string_view paddedLine, ScannedUsageLine &line);

private:
    simdjson::ondemand::parser m_parser;
};
