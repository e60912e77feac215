#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <chrono>
#include <optional>

// JSON-RPC messages over a pair of file descriptors (the process's standard input and output by
// default), in either framing MCP clients use over stdio: Content-Length frames as in the Language
// Server Protocol, or one JSON object per line. Replies go out in the framing the client has shown;
// once a client has sent one frame every later reply is a frame. Used from one thread only; reads
// block until bytes arrive.
class MCPStdioTransport
{
public:
    enum class FramingMode { unknown, contentLength, newlineDelimited };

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
    Take takeFrame(QJsonObject &message);
    Take takeLine(QJsonObject &message, bool &needMoreInput);
    Readiness pollInput(int timeoutMs);
    bool readMore();
    bool readAvailable();

    int m_input;
    int m_output;
    int m_stopFd;
    QByteArray m_buffer;
    FramingMode m_framingMode = FramingMode::unknown;
    bool m_inputEnded = false;
};
