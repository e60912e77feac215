#include "storage/detail/transcript_line_reader.h"

#include "platform/regular_file.h"
#include "storage/detail/storage_logging.h"

#include <cstring>
#include <simdjson.h>

static_assert(TranscriptLineReader::padding >= qsizetype(simdjson::SIMDJSON_PADDING));

TranscriptLineReader::TranscriptLineReader(qsizetype chunkSize)
    : m_chunkSize(qMax<qsizetype>(chunkSize, 1))
{ }

TranscriptLineReader::TranscriptLineReader(const QString &path, qsizetype chunkSize)
    : TranscriptLineReader(chunkSize)
{
    open(path);
}

TranscriptLineReader::TranscriptLineReader(
    const QString &path, qsizetype chunkSize, std::optional<qint64> tailWindowBytes)
    : TranscriptLineReader(chunkSize)
{
    open(path, tailWindowBytes);
}

bool TranscriptLineReader::open(const QString &path, std::optional<qint64> tailWindowBytes)
{
    m_file.close();
    m_path = path;
    m_begin = m_scanned = m_end = 0;
    m_atEnd = m_skipCutLine = m_skipLongLine = m_readFailed = false;
    m_startOffset = 0;
    if (!RegularFile::openForReading(m_file, path, QIODevice::Unbuffered))
        return false;
    // Two chunks as a rule; a buffer grown far beyond that by one long line is not kept for the
    // files after it.
    const qsizetype usual = usualCapacity();
    if (!m_buffer || m_capacity < usual || m_capacity > 8 * usual) {
        m_buffer = std::make_unique_for_overwrite<char[]>(usual);
        m_capacity = usual;
    }
    if (tailWindowBytes) {
        const qint64 size = m_file.size();
        m_startOffset = qMax<qint64>(size - qMax<qint64>(*tailWindowBytes, 0), 0);
        if (m_startOffset > 0) {
            m_file.seek(m_startOffset); // a failing seek reads from where the file stands
            m_skipCutLine = true;
        }
    }
    return true;
}

void TranscriptLineReader::close()
{
    m_file.close();
    if (m_capacity > 8 * usualCapacity()) {
        m_buffer.reset();
        m_capacity = 0;
    }
}

std::optional<QByteArrayView> TranscriptLineReader::nextLine()
{
    return next(true);
}

std::optional<QByteArrayView> TranscriptLineReader::nextBufferedLine()
{
    return next(false);
}

void TranscriptLineReader::readAhead(qsizetype bytes)
{
    if (!m_file.isOpen())
        return;
    while (!m_atEnd && m_end - m_scanned < bytes) {
        if (!fill())
            m_atEnd = true;
    }
}

std::optional<QByteArrayView> TranscriptLineReader::next(bool mayRead)
{
    if (!m_file.isOpen())
        return std::nullopt;
    for (;;) {
        const char *data = m_buffer.get();
        const auto *feed = static_cast<const char *>(std::memchr(data + m_scanned, '\n', m_end - m_scanned));
        qsizetype lineEnd;
        if (feed) {
            lineEnd = feed - data;
            m_scanned = lineEnd + 1;
        } else {
            m_scanned = m_end; // no line feed up to here: the next search starts behind these bytes
            if (m_skipCutLine || m_skipLongLine) {
                m_begin = m_end; // bytes of a line that is dropped anyway are not kept
            } else if (m_end - m_begin > m_lineLengthLimit) {
                skipLongLine(m_end - m_begin);
                m_begin = m_end;
            }
            if (!m_atEnd) {
                if (!mayRead)
                    return std::nullopt;
                if (fill())
                    continue;
            }
            m_atEnd = true;
            if (m_skipCutLine || m_skipLongLine)
                return std::nullopt; // the dropped line never ended
            data = m_buffer.get(); // fill() may have moved the bytes
            if (m_begin == m_end)
                return std::nullopt;
            lineEnd = m_end;
        }
        const qsizetype lineBegin = m_begin;
        m_begin = m_scanned;
        if (m_skipCutLine || m_skipLongLine) {
            m_skipCutLine = m_skipLongLine = false;
            continue;
        }
        qsizetype length = lineEnd - lineBegin;
        if (length > m_lineLengthLimit) {
            skipLongLine(length);
            m_skipLongLine = false;
            continue;
        }
        if (length > 0 && data[lineBegin + length - 1] == '\r')
            --length;
        if (length > 0)
            return QByteArrayView(data + lineBegin, length);
    }
}

void TranscriptLineReader::skipLongLine(qsizetype length)
{
    m_skipLongLine = true;
    qCWarning(lcCorvaneStorage).nospace()
        << "skipping a line of more than " << m_lineLengthLimit << " bytes (" << length << " so far) in " << m_path;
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
        // Never more than the longest line kept plus a chunk: a longer one is dropped as it comes.
        const qsizetype capacity
            = qMax(qMin(m_capacity * 2, m_lineLengthLimit + m_chunkSize + padding), m_end + m_chunkSize + padding);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(grown.get(), m_buffer.get(), m_end);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    }
    const qint64 count = m_file.read(m_buffer.get() + m_end, m_chunkSize);
    if (count < 0)
        m_readFailed = true;
    if (count <= 0)
        return false;
    m_end += count;
    return true;
}
