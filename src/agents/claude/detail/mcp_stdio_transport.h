#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

#include <chrono>
#include <optional>

// JSON-RPC messages over a pair of file descriptors (the process's standard input and output by
// default), in either framing MCP clients use over stdio: Content-Length frames as in the Language
// Server Protocol, or one JSON object per line. Replies go out in the framing the client has shown;
// once a client has sent one frame every later reply is a frame. Used from one thread only; reads
// block until bytes arrive.
//
// Input is taken line by line, each byte looked at once: a Content-Length header line opens a
// header block that ends at a blank line, after which the announced number of bytes is the body.
// A header block that is broken (no usable length, or a line that is no header before the blank
// line) is answered with a JSON-RPC parse error, and reading goes on at the next line. No message
// may be larger than maximumMessageSize: a longer line or frame is answered with an error and
// dropped as it arrives, never held in memory.
class MCPStdioTransport
{
public:
    enum class FramingMode { unknown, contentLength, newlineDelimited };

    static constexpr qsizetype maximumMessageSize = 64 * 1024 * 1024;

    // `stopFd`, when given, is a descriptor that becomes readable when the process is asked to
    // stop (a signal handler writes to a pipe): from then on the input counts as ended.
    explicit MCPStdioTransport(int inputFd = 0, int outputFd = 1, int stopFd = -1);

    // The next message, or none at end of input. Frames and lines that are not JSON objects are
    // dropped. Whatever is still buffered when a read returns no bytes is given up.
    std::optional<QJsonObject> readMessage();

    // Writes a message in the current framing. A failed write (the client went away) is ignored.
    void send(const QJsonObject &message);

    // Waits up to `timeout` for input without taking messages: bytes that arrive are kept for
    // readMessage. Returns true once the input has ended (also when it had ended before).
    bool waitForInputEnd(std::chrono::milliseconds timeout);

    FramingMode framingMode() const { return m_framingMode; }

private:
    enum class Take { none, dropped, message };
    enum class Readiness { nothing, readable, ended };
    // The header lines of a frame read so far.
    struct HeaderBlock {
        bool hasLengthLine = false;
        std::optional<qint64> length; // from the first Content-Length line, when it is a valid one
    };

    Take takeNext(QJsonObject &message);
    Take takeBody(QJsonObject &message);
    Take takeHeaderLine(QByteArrayView line, qsizetype lineStart);
    Take takeLine(QByteArrayView line, QJsonObject &message);
    void dropTakenBytes();
    void sendError(int code, const QString &text);
    Readiness pollInput(int timeoutMs);
    bool readMore();
    bool readAvailable();

    int m_input;
    int m_output;
    int m_stopFd;
    QByteArray m_buffer;
    qsizetype m_begin = 0; // first byte not taken yet
    qsizetype m_scanned = 0; // no line feed in [m_begin, m_scanned)
    std::optional<HeaderBlock> m_header; // inside a frame's header block
    std::optional<qint64> m_bodyLength; // a header block has ended: the body comes next
    qint64 m_bytesToDrop = 0; // the rest of a frame body over the size limit
    bool m_droppingLine = false; // inside a line over the size limit, dropped up to its line feed
    FramingMode m_framingMode = FramingMode::unknown;
    bool m_inputEnded = false;
};
