#include "usage/detail/usage_file_reader.h"

#include "platform/regular_file.h"
#include "usage/detail/usage_record_store.h"
#include "usage/detail/word_search.h"
#include "usage/usage_log_format.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view usageWord = "\"usage\"";
constexpr std::string_view timestampWord = "\"timestamp\"";

const char *find(const char *begin, const char *end, std::string_view word)
{
    return WordSearch::find(begin, end, word);
}

} // namespace

UsageFileReader::UsageFileReader()
    : m_buffer(new char[size_t(chunkSize) + simdjson::SIMDJSON_PADDING])
    , m_capacity(chunkSize)
{ }

std::optional<ClaudeUsageFile> UsageFileReader::read(
    const QString &path, const std::optional<QString> &fallbackProjectPath, qint64 startOffset, Extent *extent)
{
    QFile handle;
    if (!RegularFile::openForReading(handle, path))
        return std::nullopt;
    const int fd = handle.handle();
    if (startOffset > 0 && ::lseek(fd, startOffset, SEEK_SET) != startOffset)
        return std::nullopt;
    ::posix_fadvise(fd, startOffset, 0, POSIX_FADV_SEQUENTIAL);
    qint64 end = startOffset;
    bool endsWithLineFeed = startOffset > 0; // a read from an offset starts behind a line feed
    QByteArray tail = extent ? std::move(extent->tail) : QByteArray();

    ClaudeUsageFile file;
    m_fallbackProjectPath = fallbackProjectPath;
    m_fallbackIndex = -1;
    m_knownTexts.clear();
    m_moreTexts.clear();

    qsizetype held = 0; // bytes of a line not yet complete, at the buffer's start
    for (;;) {
        if (held == m_capacity) { // one line longer than the buffer: grow it
            const qsizetype grown = m_capacity * 2;
            std::unique_ptr<char[]> buffer(new char[size_t(grown) + simdjson::SIMDJSON_PADDING]);
            std::memcpy(buffer.get(), m_buffer.get(), size_t(held));
            m_buffer = std::move(buffer);
            m_capacity = grown;
        }
        const ssize_t count = ::read(fd, m_buffer.get() + held, size_t(m_capacity - held));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        const bool atEnd = count == 0;
        if (count > 0) {
            end += count;
            endsWithLineFeed = m_buffer[held + count - 1] == '\n';
        }
        if (count > 0 && extent) {
            const QByteArrayView fresh(m_buffer.get() + held, count);
            if (fresh.size() >= UsageRecordStore::tailLength)
                tail = fresh.last(UsageRecordStore::tailLength).toByteArray();
            else
                tail = tail.append(fresh).right(UsageRecordStore::tailLength);
        }
        const char *begin = m_buffer.get();
        const char *end = begin + held + count;
        // Complete lines only, unless the file ended: then its last line counts without a line feed.
        const char *scanEnd = end;
        if (!atEnd) {
            const void *lastFeed = ::memrchr(begin, '\n', size_t(end - begin));
            scanEnd = lastFeed ? static_cast<const char *>(lastFeed) + 1 : begin;
        }
        const char *position = begin; // always the start of a line
        while (position < scanEnd) {
            const char *hit = find(position, scanEnd, usageWord);
            if (!hit)
                break;
            const void *feedBefore = ::memrchr(position, '\n', size_t(hit - position));
            const char *lineStart = feedBefore ? static_cast<const char *>(feedBefore) + 1 : position;
            const void *feedAfter = std::memchr(hit, '\n', size_t(scanEnd - hit));
            const char *lineEnd = feedAfter ? static_cast<const char *>(feedAfter) : scanEnd;
            if (find(lineStart, lineEnd, timestampWord))
                readLine(std::string_view(lineStart, size_t(lineEnd - lineStart)), file);
            position = lineEnd + 1;
        }
        if (atEnd)
            break;
        held = qsizetype(end - scanEnd);
        std::memmove(m_buffer.get(), scanEnd, size_t(held));
    }
    // A buffer grown for an unusually long line goes back to its usual size.
    if (m_capacity > 16 * chunkSize) {
        m_buffer.reset(new char[size_t(chunkSize) + simdjson::SIMDJSON_PADDING]);
        m_capacity = chunkSize;
    }
    if (extent)
        *extent = { end, endsWithLineFeed, std::move(tail) };
    return file;
}

void UsageFileReader::readLine(std::string_view paddedLine, ClaudeUsageFile &file)
{
    if (!m_scanner.scan(paddedLine, m_line))
        return;
    ClaudeUsageFile::Record record;
    record.timestampNs = m_line.timestampNs;
    record.inputTokens = m_line.inputTokens;
    record.outputTokens = m_line.outputTokens;
    record.cacheCreationTokens = m_line.cacheCreationTokens;
    record.cacheReadTokens = m_line.cacheReadTokens;
    record.isSidechain = m_line.isSidechain ? 1 : 0;
    if (m_line.model)
        record.model = textIndex(file, *m_line.model, false);
    if (m_line.rawProjectPath) {
        record.projectPath = textIndex(file, *m_line.rawProjectPath, true);
    } else if (m_fallbackProjectPath) {
        if (m_fallbackIndex < 0)
            m_fallbackIndex = file.addText(*m_fallbackProjectPath);
        record.projectPath = m_fallbackIndex;
    }
    file.append(record, m_line.messageId, m_line.requestId);
}

// The table index of a model or project path, added at its first use in the file (a project path
// normalised then; -1 when nothing is left of it). A file usually names a handful of them, looked
// up in order; a file with many goes through a hash as well.
qint32 UsageFileReader::textIndex(ClaudeUsageFile &file, std::string_view raw, bool isProjectPath)
{
    const size_t scanned = std::min<size_t>(m_knownTexts.size(), 16);
    for (size_t i = 0; i < scanned; ++i) {
        const KnownText &known = m_knownTexts[i];
        if (known.isProjectPath == isProjectPath && known.raw == raw)
            return known.index;
    }
    std::string key(raw);
    key.push_back(isProjectPath ? 'p' : 'm');
    if (!m_moreTexts.empty()) {
        if (const auto found = m_moreTexts.find(key); found != m_moreTexts.end())
            return found->second;
    }
    const QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    qint32 index = -1;
    if (!isProjectPath) {
        index = file.addText(text);
    } else if (const auto normalized = UsageLogFormat::normalizedProjectPath(text)) {
        index = file.addText(*normalized);
    }
    if (m_knownTexts.size() < 16)
        m_knownTexts.push_back({ std::string(raw), isProjectPath, index });
    else
        m_moreTexts.emplace(std::move(key), index);
    return index;
}
