#include "agents/claude/detail/mcp_stdio_transport.h"

#include "json/json_access.h"
#include "platform/content_length.h"

#include <QJsonDocument>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int parseErrorCode = -32700;
constexpr int invalidRequestCode = -32600;

bool isBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// A header name: printable ASCII without white space, quotes or brackets, so that no JSON text
// ever reads as one.
bool isHeaderName(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        if (c <= ' ' || c > '~' || c == '"' || c == '{' || c == '}' || c == '[' || c == ']')
            return false;
    }
    return true;
}

// A line of the form "<name>: <value>": the name trimmed, the value trimmed; absent for any other
// line (a JSON message, a blank line, text without a colon).
std::optional<std::pair<QByteArrayView, QByteArrayView>> headerField(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    const QByteArrayView name = trimmed(line.first(colon));
    if (!isHeaderName(name))
        return std::nullopt;
    return std::pair(name, trimmed(line.sliced(colon + 1)));
}

bool isContentLengthName(QByteArrayView name)
{
    return QByteArrayView("content-length").compare(name, Qt::CaseInsensitive) == 0;
}

// Blocks until the descriptor is ready; a client may hand us non-blocking pipes.
void waitUntilReady(int fd, short events)
{
    pollfd watched{ fd, events, 0 };
    while (::poll(&watched, 1, -1) < 0 && errno == EINTR) { }
}

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && wouldBlock(errno)) {
            waitUntilReady(fd, POLLOUT);
            continue;
        }
        if (n <= 0)
            return;
        written += n;
    }
}

const QString tooLargeText
    = u"Invalid Request: a message may hold at most %1 bytes"_s.arg(MCPStdioTransport::maximumMessageSize);

} // namespace

MCPStdioTransport::MCPStdioTransport(int inputFd, int outputFd, int stopFd)
    : m_input(inputFd)
    , m_output(outputFd)
    , m_stopFd(stopFd)
{ }

std::optional<QJsonObject> MCPStdioTransport::readMessage()
{
    for (;;) {
        QJsonObject message;
        const Take taken = takeNext(message);
        if (taken == Take::message)
            return message;
        if (taken == Take::none && !readMore())
            return std::nullopt;
    }
}

// One step over the buffered bytes: a message, something dropped (a header line taken, a line or
// frame that is no JSON object), or none when more input is needed.
MCPStdioTransport::Take MCPStdioTransport::takeNext(QJsonObject &message)
{
    dropTakenBytes();
    if (m_bytesToDrop > 0) {
        const qint64 dropped = qMin<qint64>(m_bytesToDrop, m_buffer.size() - m_begin);
        m_begin += qsizetype(dropped);
        m_scanned = m_begin;
        m_bytesToDrop -= dropped;
        return m_bytesToDrop > 0 ? Take::none : Take::dropped;
    }
    if (m_bodyLength)
        return takeBody(message);

    const qsizetype feed = m_buffer.indexOf('\n', m_scanned);
    if (feed < 0) {
        m_scanned = m_buffer.size();
        if (m_droppingLine) {
            m_begin = m_scanned;
        } else if (m_scanned - m_begin > maximumMessageSize) {
            m_header.reset();
            m_droppingLine = true;
            m_begin = m_scanned;
            sendError(invalidRequestCode, tooLargeText);
        }
        return Take::none;
    }
    const qsizetype lineStart = m_begin;
    const QByteArrayView line(m_buffer.constData() + lineStart, feed - lineStart);
    m_begin = m_scanned = feed + 1;
    if (m_droppingLine) {
        m_droppingLine = false;
        return Take::dropped;
    }
    if (line.size() > maximumMessageSize) {
        m_header.reset();
        sendError(invalidRequestCode, tooLargeText);
        return Take::dropped;
    }
    if (m_header || headerField(line))
        return takeHeaderLine(line, lineStart);
    return takeLine(line, message);
}

MCPStdioTransport::Take MCPStdioTransport::takeBody(QJsonObject &message)
{
    if (m_buffer.size() - m_begin < *m_bodyLength)
        return Take::none;
    const QByteArrayView body(m_buffer.constData() + m_begin, qsizetype(*m_bodyLength));
    m_begin += body.size();
    m_scanned = m_begin;
    m_bodyLength.reset();
    const std::optional<QJsonObject> parsed = JsonAccess::parseObject(body);
    if (!parsed)
        return Take::dropped;
    m_framingMode = FramingMode::contentLength;
    message = *parsed;
    return Take::message;
}

// A line at the start of a message or inside a header block: a header line joins the block, the
// blank line ends it. A header block that ends without a usable length, or that a line other than a
// header cuts short, is answered with a parse error; the line that cut it short is then read again
// as the start of the next message.
MCPStdioTransport::Take MCPStdioTransport::takeHeaderLine(QByteArrayView line, qsizetype lineStart)
{
    const auto field = headerField(line);
    if (field) {
        if (!m_header)
            m_header = HeaderBlock{};
        HeaderBlock &header = *m_header;
        if (!header.hasLengthLine && isContentLengthName(field->first)) {
            header.hasLengthLine = true;
            header.length = ContentLength::parse(field->second);
        }
        return Take::dropped;
    }
    const HeaderBlock header = *m_header;
    m_header.reset();
    if (!trimmed(line).isEmpty()) {
        m_begin = m_scanned = lineStart;
        if (header.hasLengthLine)
            sendError(parseErrorCode, u"Parse error: a Content-Length header without the blank line after it"_s);
        return Take::dropped;
    }
    if (!header.hasLengthLine) {
        return Take::dropped; // header lines that announce no frame, as any other text that is no JSON
    }
    if (!header.length) {
        sendError(parseErrorCode, u"Parse error: invalid Content-Length header"_s);
    } else if (*header.length > maximumMessageSize) {
        sendError(invalidRequestCode, tooLargeText);
        m_bytesToDrop = *header.length;
    } else {
        m_bodyLength = header.length;
    }
    return Take::dropped;
}

MCPStdioTransport::Take MCPStdioTransport::takeLine(QByteArrayView line, QJsonObject &message)
{
    line = trimmed(line);
    if (line.isEmpty())
        return Take::dropped;
    const std::optional<QJsonObject> parsed = JsonAccess::parseObject(line);
    if (!parsed)
        return Take::dropped;
    if (m_framingMode == FramingMode::unknown)
        m_framingMode = FramingMode::newlineDelimited;
    message = *parsed;
    return Take::message;
}

// Forgets the bytes already taken once they are at least half of the buffer, so each byte is
// moved a bounded number of times.
void MCPStdioTransport::dropTakenBytes()
{
    if (m_begin == 0)
        return;
    if (m_begin == m_buffer.size()) {
        m_buffer.resize(0);
    } else if (m_begin >= 64 * 1024 && m_begin * 2 >= m_buffer.size()) {
        m_buffer.remove(0, m_begin);
    } else {
        return;
    }
    m_scanned -= m_begin;
    m_begin = 0;
}

void MCPStdioTransport::sendError(int code, const QString &text)
{
    send(QJsonObject{ { "jsonrpc"_L1, "2.0"_L1 }, { "id"_L1, QJsonValue::Null },
        { "error"_L1, QJsonObject{ { "code"_L1, code }, { "message"_L1, text } } } });
}

MCPStdioTransport::Readiness MCPStdioTransport::pollInput(int timeoutMs)
{
    pollfd watched[2]{ { m_input, POLLIN, 0 }, { m_stopFd, POLLIN, 0 } };
    const nfds_t count = m_stopFd >= 0 ? 2 : 1;
    const int ready = ::poll(watched, count, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? Readiness::nothing : Readiness::ended;
    if (ready == 0)
        return Readiness::nothing;
    if (count == 2 && watched[1].revents != 0)
        return Readiness::ended;
    if (watched[0].revents & POLLNVAL)
        return Readiness::ended;
    // Readable, hung up or failed: a read tells which.
    return Readiness::readable;
}

bool MCPStdioTransport::readMore()
{
    while (!m_inputEnded) {
        const Readiness readiness = pollInput(-1);
        if (readiness == Readiness::ended)
            m_inputEnded = true;
        else if (readiness == Readiness::readable && readAvailable())
            return true;
    }
    return false;
}

bool MCPStdioTransport::readAvailable()
{
    char chunk[65536];
    ssize_t n = 0;
    do {
        n = ::read(m_input, chunk, sizeof chunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && wouldBlock(errno))
        return false; // a client's non-blocking pipe had nothing after all
    if (n <= 0) {
        m_inputEnded = true;
        return false;
    }
    m_buffer.append(chunk, n);
    return true;
}

bool MCPStdioTransport::waitForInputEnd(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!m_inputEnded) {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0)
            break;
        const Readiness readiness = pollInput(int(remaining.count()));
        if (readiness == Readiness::ended)
            m_inputEnded = true;
        else if (readiness == Readiness::readable)
            readAvailable(); // bytes that came are kept for readMessage
    }
    return m_inputEnded;
}

void MCPStdioTransport::send(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    if (m_framingMode == FramingMode::newlineDelimited) {
        writeAll(m_output, body + '\n');
        return;
    }
    writeAll(m_output, "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}
