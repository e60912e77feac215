#include "agents/claude/detail/mcp_stdio_transport.h"

#include "model/json_access.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray crlfSeparator = QByteArrayLiteral("\r\n\r\n");
const QByteArray lfSeparator = QByteArrayLiteral("\n\n");

// "Content-Length" in any letter case, with white space around the name.
bool isContentLengthName(QStringView name)
{
    return name.trimmed().compare(u"content-length"_s, Qt::CaseInsensitive) == 0;
}

// A header line "Content-Length: <n>" with a non-negative decimal n. While the buffer starts with
// one, the frame it announces has not fully arrived, so the line must not be taken as a message.
bool isFrameHeaderLine(const QByteArray &line)
{
    static const QRegularExpression nonNegative(QRegularExpression::anchoredPattern(u"\\+?[0-9]+"_s));
    const QString text = QString::fromUtf8(line);
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || !isContentLengthName(QStringView(text).left(colon)))
        return false;
    return nonNegative.match(text.mid(colon + 1).trimmed()).hasMatch();
}

// The body length a frame's header block announces, when it announces a valid one.
std::optional<qint64> announcedLength(const QByteArray &headerBlock)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(headerBlock);
    if (decoder.hasError())
        return std::nullopt;

    static const QRegularExpression newline(u"[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"_s);
    static const QRegularExpression signedInteger(QRegularExpression::anchoredPattern(u"[+-]?[0-9]+"_s));
    const QStringList lines = text.split(newline);
    // A JSON message line is never a header. Without this check a JSON line that arrives in the
    // same read as a following frame would be swallowed as one of that frame's header lines.
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'{') || trimmed.startsWith(u'['))
            return std::nullopt;
    }
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0 || colon == line.size() - 1)
            continue;
        if (!isContentLengthName(QStringView(line).left(colon)))
            continue;
        const QString value = line.mid(colon + 1).trimmed();
        if (!signedInteger.match(value).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        if (!ok || length < 0)
            return std::nullopt;
        return length;
    }
    return std::nullopt;
}

QByteArray strippedLine(QByteArray line)
{
    const auto isBlank = [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line.at(begin)))
        ++begin;
    while (end > begin && isBlank(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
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
        Take taken = takeFrame(message);
        if (taken == Take::message)
            return message;
        if (taken == Take::dropped)
            continue;

        bool needMoreInput = false;
        taken = takeLine(message, needMoreInput);
        if (taken == Take::message)
            return message;
        if (taken == Take::dropped)
            continue;

        if (!readMore())
            return std::nullopt;
    }
}

MCPStdioTransport::Take MCPStdioTransport::takeFrame(QJsonObject &message)
{
    qsizetype separatorAt = m_buffer.indexOf(crlfSeparator);
    qsizetype separatorLength = crlfSeparator.size();
    if (separatorAt < 0) {
        separatorAt = m_buffer.indexOf(lfSeparator);
        separatorLength = lfSeparator.size();
    }
    if (separatorAt < 0)
        return Take::none;

    const std::optional<qint64> length = announcedLength(m_buffer.left(separatorAt));
    if (!length)
        return Take::none;
    const qsizetype bodyStart = separatorAt + separatorLength;
    if (m_buffer.size() - bodyStart < *length)
        return Take::none;

    const QByteArray body = m_buffer.mid(bodyStart, qsizetype(*length));
    m_buffer.remove(0, bodyStart + qsizetype(*length));
    const std::optional<QJsonObject> parsed = JsonAccess::parseObject(body);
    if (!parsed)
        return Take::dropped;
    m_framingMode = FramingMode::contentLength;
    message = *parsed;
    return Take::message;
}

MCPStdioTransport::Take MCPStdioTransport::takeLine(QJsonObject &message, bool &needMoreInput)
{
    const qsizetype newline = m_buffer.indexOf('\n');
    if (newline < 0 || isFrameHeaderLine(m_buffer.left(newline))) {
        needMoreInput = true;
        return Take::none;
    }
    const QByteArray line = strippedLine(m_buffer.left(newline));
    m_buffer.remove(0, newline + 1);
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
