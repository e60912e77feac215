#pragma once

#include <QByteArrayView>
#include <QFile>

#include <memory>
#include <optional>

// Reads a JSON-lines transcript front to back in fixed-size chunks and hands out one line at a
// time, so memory stays at a couple of chunks plus the longest line however big the file is. A line
// longer than the reader's own buffer takes a larger one from buffers shared by every reader in the
// process, and gives it back once the lines in hand fit the own buffer again: the many readers of a
// bulk read (one per thread) then hold a long line's room only while they read one. The
// line-feed search never looks at a byte twice, also when a line spans many chunks. Only a regular
// file is read (a FIFO or device under a transcript's name counts as unreadable), and a line longer
// than the line-length limit is skipped with a log line rather than held in memory.
// Room for long lines is mapped from the kernel and given back to it whole: from the allocator, its
// many sizes would stay resident after use, scattered over the reading threads' arenas.
struct LongLineBufferUnmap {
    qsizetype size = 0;
    void operator()(char *data) const;
};

class TranscriptLineReader
{
public:
    static constexpr qsizetype defaultChunkSize = 128 * 1024;
    // Readable bytes that always follow a returned line inside the buffer, so the JSON scanner can
    // parse the line in place (their content is unspecified).
    static constexpr qsizetype padding = 64;
    static constexpr qsizetype defaultLineLengthLimit = 64 * 1024 * 1024;

    // A reader with no file yet (see open), for reading many files with one buffer.
    explicit TranscriptLineReader(qsizetype chunkSize = defaultChunkSize);
    explicit TranscriptLineReader(const QString &path, qsizetype chunkSize = defaultChunkSize);
    ~TranscriptLineReader();
    TranscriptLineReader(const TranscriptLineReader &) = delete;
    TranscriptLineReader &operator=(const TranscriptLineReader &) = delete;

    // Reads only the last tailWindowBytes bytes of the file when given (absent: all of it). A window
    // that starts after the file's first byte starts inside a line, taken to be cut: everything up
    // to and including the first line feed is dropped, and a window without a line feed yields no
    // line at all.
    TranscriptLineReader(const QString &path, qsizetype chunkSize, std::optional<qint64> tailWindowBytes);

    // Starts over with another file (as the constructors do), keeping the buffer unless an
    // unusually long line had grown it. False when the file cannot be opened.
    bool open(const QString &path, std::optional<qint64> tailWindowBytes = std::nullopt);

    // Bytes asked of the file per read.
    qsizetype chunkSize() const { return m_chunkSize; }

    // Lets go of the file, keeping the buffer for the next open (a larger one a long line took goes
    // back to the shared ones).
    void close();

    // Lets go of the memory of the shared buffers for long lines that no reader holds now (a bulk
    // read over).
    static void releaseIdleLongLineBuffers();

    // Where reading started: 0, or the start of the tail window.
    qint64 startOffset() const { return m_startOffset; }

    // False when the file could not be opened; nextLine() then returns nothing.
    bool isOpen() const { return m_file.isOpen(); }

    // True when the file could not be opened or a read failed: what was read is not the whole file.
    bool failed() const { return !m_file.isOpen() || m_readFailed; }

    // Lines longer than this many bytes are skipped (without being kept in memory).
    void setLineLengthLimit(qsizetype limit) { m_lineLengthLimit = qMax<qsizetype>(limit, 1); }

    // The next non-empty line, without its line feed and without one trailing carriage return. The
    // view stays valid until the next call. A last line without a line feed is returned too. A read
    // error ends the file like its end does.
    std::optional<QByteArrayView> nextLine();

    // Reads on, a chunk at a time, until at least `bytes` bytes behind the lines handed out are in
    // hand or the file has ended.
    void readAhead(qsizetype bytes);

    // The next line as nextLine() gives it, but only when it lies whole in the bytes in hand:
    // nothing when it would take a read. Since it never reads, the views of the lines it hands out
    // all stay valid until the next call of readAhead() or nextLine().
    std::optional<QByteArrayView> nextBufferedLine();

private:
    qsizetype usualCapacity() const { return 2 * m_chunkSize + padding; }
    std::optional<QByteArrayView> next(bool mayRead);
    bool fill();
    void skipLongLine(qsizetype length);
    void useOwnBuffer();

    QString m_path;
    QFile m_file;
    qsizetype m_chunkSize;
    std::unique_ptr<char[]> m_own; // usualCapacity() bytes
    using LongBuffer = std::unique_ptr<char[], LongLineBufferUnmap>;
    friend class LongLineBuffers;

    LongBuffer m_long; // a shared buffer for a long line, while one is in hand
    char *m_buffer = nullptr; // the own buffer or the long one
    qsizetype m_capacity = 0;
    qsizetype m_begin = 0; // first byte of the line in progress
    qsizetype m_scanned = 0; // no line feed in [m_begin, m_scanned)
    qsizetype m_end = 0; // end of the bytes read so far
    bool m_atEnd = false;
    qint64 m_startOffset = 0;
    bool m_skipCutLine = false;
    bool m_skipLongLine = false; // the line in progress is too long: its bytes are dropped as they come
    bool m_readFailed = false;
    qsizetype m_lineLengthLimit = defaultLineLengthLimit;
};
