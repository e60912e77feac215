#include "storage/detail/transcript_line_reader.h"

#include "platform/regular_file.h"
#include "storage/detail/storage_logging.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <simdjson.h>
#include <sys/mman.h>
#include <vector>

static_assert(TranscriptLineReader::padding >= qsizetype(simdjson::SIMDJSON_PADDING));

// The buffers for long lines, shared by every reader: a reader takes one while it holds a line
// longer than its own buffer and gives it back after. Kept between reads, so that the many long
// lines of a history neither map nor unmap room each, until a bulk read is over; there are only as
// many as lines this long were in hand at once.
class LongLineBuffers
{
public:
    using Buffer = TranscriptLineReader::LongBuffer;

    static LongLineBuffers &instance()
    {
        static LongLineBuffers buffers;
        return buffers;
    }

    // The smallest idle buffer of at least `capacity` bytes, else a new one of that size; empty
    // when no memory is left.
    Buffer take(qsizetype capacity)
    {
        {
            const std::lock_guard lock(m_mutex);
            const auto fits
                = std::ranges::find_if(m_idle, [&](const Buffer &idle) { return sizeOf(idle) >= capacity; });
            if (fits != m_idle.end()) {
                Buffer found = std::move(*fits);
                m_idle.erase(fits);
                return found;
            }
        }
        void *mapped = ::mmap(nullptr, size_t(capacity), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return Buffer(nullptr, { 0 });
        return Buffer(static_cast<char *>(mapped), { capacity });
    }

    static qsizetype sizeOf(const Buffer &buffer) { return buffer.get_deleter().size; }

    // Keeps the buffer for the next long line, the largest few at most; a buffer grown for a line
    // far beyond the usual (a whole file on one line) is never kept.
    void giveBack(Buffer buffer)
    {
        if (!buffer || sizeOf(buffer) > maximumKeptCapacity)
            return;
        const std::lock_guard lock(m_mutex);
        const auto place = std::ranges::upper_bound(m_idle, sizeOf(buffer), {}, &LongLineBuffers::sizeOf);
        m_idle.insert(place, std::move(buffer));
        if (qsizetype(m_idle.size()) > maximumIdle())
            m_idle.erase(m_idle.begin()); // the smallest
    }

    void releaseIdle()
    {
        const std::lock_guard lock(m_mutex);
        m_idle.clear();
    }

private:
    // One per core: a bulk read reads on one thread per core, and a buffer unmapped while it runs
    // costs every one of its threads a flush of their address translations.
    static qsizetype maximumIdle()
    {
        static const qsizetype count = qMax(QThread::idealThreadCount(), 4);
        return count;
    }
    static constexpr qsizetype maximumKeptCapacity = 4 * 1024 * 1024;

    std::mutex m_mutex;
    std::vector<Buffer> m_idle; // by size, smallest first
};

void LongLineBufferUnmap::operator()(char *data) const
{
    ::munmap(data, size_t(size));
}

TranscriptLineReader::TranscriptLineReader(qsizetype chunkSize)
    : m_chunkSize(qMax<qsizetype>(chunkSize, 1))
{ }

TranscriptLineReader::~TranscriptLineReader()
{
    useOwnBuffer();
}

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
    // Two chunks of the reader's own; a longer line takes a shared buffer.
    useOwnBuffer();
    if (!m_own) {
        m_own = std::make_unique_for_overwrite<char[]>(usualCapacity());
        m_buffer = m_own.get();
        m_capacity = usualCapacity();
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
    useOwnBuffer();
}

void TranscriptLineReader::releaseIdleLongLineBuffers()
{
    LongLineBuffers::instance().releaseIdle();
}

// Gives a long line's buffer back, its bytes left behind.
void TranscriptLineReader::useOwnBuffer()
{
    if (!m_long)
        return;
    LongLineBuffers::instance().giveBack(std::move(m_long));
    m_buffer = m_own.get();
    m_capacity = m_own ? usualCapacity() : 0;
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
        const char *data = m_buffer;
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
            data = m_buffer; // fill() may have moved the bytes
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
// room behind it is less than a chunk (with two chunks of buffer, about every other read), back into
// the own buffer when a long line's buffer is no longer needed, and into a buffer twice as large
// when the line alone leaves no room. False at the end of the file or on a read error.
bool TranscriptLineReader::fill()
{
    if (m_capacity < m_end + m_chunkSize + padding && m_begin > 0) {
        const qsizetype kept = m_end - m_begin;
        if (m_long && kept + m_chunkSize + padding <= usualCapacity()) {
            std::memcpy(m_own.get(), m_buffer + m_begin, kept);
            useOwnBuffer();
        } else {
            std::memmove(m_buffer, m_buffer + m_begin, kept);
        }
        m_scanned -= m_begin;
        m_end = kept;
        m_begin = 0;
    }
    if (m_capacity < m_end + m_chunkSize + padding) {
        // Never more than the longest line kept plus a chunk: a longer one is dropped as it comes.
        const qsizetype capacity
            = qMax(qMin(m_capacity * 2, m_lineLengthLimit + m_chunkSize + padding), m_end + m_chunkSize + padding);
        LongBuffer grown = LongLineBuffers::instance().take(capacity);
        if (!grown) { // no memory left: the line is dropped as one over the limit is
            skipLongLine(m_end - m_begin);
            m_begin = m_scanned = m_end = 0;
        } else {
            std::memcpy(grown.get(), m_buffer, m_end);
            useOwnBuffer();
            m_capacity = LongLineBuffers::sizeOf(grown);
            m_long = std::move(grown);
            m_buffer = m_long.get();
        }
    }
    const qint64 count = m_file.read(m_buffer + m_end, m_chunkSize);
    if (count < 0)
        m_readFailed = true;
    if (count <= 0)
        return false;
    m_end += count;
    return true;
}
