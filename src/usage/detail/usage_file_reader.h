#pragma once

// Internal to the usage area: reads one log file's usage records. One reader per worker thread; it
// keeps its buffer and JSON parser from file to file.

#include "usage/claude_usage_entries.h"
#include "usage/detail/usage_line_scanner.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class UsageFileReader
{
public:
    UsageFileReader();

    // How far a read went: the offset behind its last byte, whether that byte ended a line, and
    // the bytes just before the end (up to UsageRecordStore::tailLength; a read from an offset
    // takes the tail given as the bytes before it).
    struct Extent {
        qint64 end = 0;
        bool endsWithLineFeed = false;
        QByteArray tail;
    };

    // The usage records of the file in line order, from `startOffset` on (the start of a line);
    // nothing when it cannot be opened as a regular file or a read fails. The file is read in
    // chunks: only the lines that hold both quoted words "usage" and "timestamp" are looked at as
    // lines, the rest is passed over by a substring search. A record that names no project gets
    // `fallbackProjectPath`.
    std::optional<ClaudeUsageFile> read(const QString &path, const std::optional<QString> &fallbackProjectPath,
        qint64 startOffset = 0, Extent *extent = nullptr);

private:
    void readLine(std::string_view paddedLine, ClaudeUsageFile &file);
    qint32 textIndex(ClaudeUsageFile &file, std::string_view raw, bool isProjectPath);

    static constexpr qsizetype chunkSize = 1 << 20;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0; // usable bytes; the padding follows
    UsageLineScanner m_scanner;
    ScannedUsageLine m_line;
    // The file being read: its fallback project and the texts already in its table.
    std::optional<QString> m_fallbackProjectPath;
    qint32 m_fallbackIndex = -1;
    struct KnownText {
        std::string raw;
        bool isProjectPath;
        qint32 index;
    };
    std::vector<KnownText> m_knownTexts; // the first 16
    std::unordered_map<std::string, qint32> m_moreTexts; // the rest, keyed by the text and its kind
};
