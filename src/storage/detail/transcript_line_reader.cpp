#include "storage/detail/transcript_line_reader.h"

#include <cstring>
#include <simdjson.h>

static_assert(TranscriptLineReader::padding >= qsizetype(simdjson::SIMDJSON_PADDING));

TranscriptLineReader::TranscriptLineReader(const QString &path, qsizetype chunkSize)
    : m_file(path)
    , m_chunkSize(qMax<qsizetype>(chunkSize, 1))
{
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    m_capacity = 2 * m_chunkSize + padding;
    m_buffer = std::make_unique_for_overwrite<char[]>(m_capacity);
}

TranscriptLineReader::TranscriptLineReader(
    const QString &path, qsizetype chunkSize, std::optional<qint64> tailWindowBytes)
    : TranscriptLineReader(path, chunkSize)
{
    if (!m_buffer || !tailWindowBytes)
        return;
    const qint64 size = m_file.size();
    m_startOffset = qMax<qint64>(size - qMax<qint64>(*tailWindowBytes, 0), 0);
    if (m_startOffset > 0) {
        m_file.seek(m_startOffset); // a failing seek reads from where the file stands
        m_skipCutLine = true;
    }
}

std::optional<QByteArrayView> TranscriptLineReader::nextLine()
{
    if (!m_buffer)
        return std::nullopt;
    for (;;) {
        const char *data = m_buffer.get();
        const auto *feed = static_cast<const char *>(std::memchr(data + m_scanned, '\n', m_end - m_scanned));
        qsizetype lineEnd;
        if (feed) {
            lineEnd = feed - data;
            m_scanned = lineEnd + 1;
        } else if (m_atEnd || !fill()) {
            m_atEnd = true;
            if (m_skipCutLine)
                return std::nullopt; // the cut line never ended
            data = m_buffer.get(); // fill() may have moved the bytes
            if (m_begin == m_end)
                return std::nullopt;
            lineEnd = m_end;
            m_scanned = m_end;
        } else {
            continue;
        }
        const qsizetype lineBegin = m_begin;
        m_begin = m_scanned;
        if (m_skipCutLine) {
            m_skipCutLine = false;
            continue;
        }
        qsizetype length = lineEnd - lineBegin;
        if (length > 0 && data[lineBegin + length - 1] == '\r')
            --length;
        if (length > 0)
            return QByteArrayView(data + lineBegin, length);
    }
}

// Reads one chunk behind the bytes in hand. The unfinished line moves to the front only when the
// room behind it is less than a chunk (with two chunks of buffer, about every other read), and the
// buffer doubles when the line alone leaves no room. False at the end of the file or on a read
// error.
bool TranscriptLineReader::fill()
{
    if (m_capacity < m_end + m_chunkSize + padding && m_begin > 0) {
        const qsizetype kept = m_end - m_begin;
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, kept);
        m_scanned -= m_begin;
        m_end = kept;
        m_begin = 0;
    }
    if (m_capacity < m_end + m_chunkSize + padding) {
        const qsizetype capacity = qMax(m_capacity * 2, m_end + m_chunkSize + padding);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(grown.get(), m_buffer.get(), m_end);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    }
    const qint64 count = m_file.read(m_buffer.get() + m_end, m_chunkSize);
    if (count <= 0)
        return false;
    m_end += count;
    return true;
}
