#include "agents/claude/detail/mcp_stdio_transport.h"
#include "wait_until.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Whether a thread of this process is blocked in poll(), waiting for its descriptors.
bool isWaitingInPoll(pid_t thread)
{
    QFile syscall(u"/proc/self/task/%1/syscall"_s.arg(thread));
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    const QByteArray number = syscall.readAll().split(' ').value(0).trimmed();
    return number == QByteArray::number(SYS_poll) || number == QByteArray::number(SYS_ppoll);
}

// A transport between two pipes; the test plays the client on the other ends.
class Pipes
{
public:
    Pipes()
    {
        EXPECT_EQ(::pipe(m_toServer), 0);
        EXPECT_EQ(::pipe(m_fromServer), 0);
    }
    ~Pipes()
    {
        for (int fd : { m_toServer[0], m_toServer[1], m_fromServer[0], m_fromServer[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    int serverInput() const { return m_toServer[0]; }
    int serverOutput() const { return m_fromServer[1]; }

    void write(const QByteArray &bytes)
    {
        ASSERT_EQ(::write(m_toServer[1], bytes.constData(), bytes.size()), bytes.size());
    }
    void closeClientOutput()
    {
        ::close(m_toServer[1]);
        m_toServer[1] = -1;
    }
    // What the server has written so far.
    QByteArray written()
    {
        QByteArray bytes;
        pollfd readable{ m_fromServer[0], POLLIN, 0 };
        while (::poll(&readable, 1, 0) > 0) {
            char chunk[4096];
            const ssize_t n = ::read(m_fromServer[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            bytes.append(chunk, n);
        }
        return bytes;
    }

private:
    int m_toServer[2]{ -1, -1 };
    int m_fromServer[2]{ -1, -1 };
};

QByteArray frame(const QByteArray &body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

struct ReadCase {
    const char *name;
    // Each chunk reaches the transport in a read of its own.
    std::vector<QByteArray> chunks;
    std::vector<int> ids;
    MCPStdioTransport::FramingMode framing;
};

void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class TransportReads : public testing::TestWithParam<ReadCase>
{
};

TEST_P(TransportReads, TakesTheMessagesInOrder)
{
    Pipes pipes;
    MCPStdioTransport transport(pipes.serverInput(), pipes.serverOutput());
    const ReadCase &c = GetParam();
    for (size_t i = 0; i < c.chunks.size(); ++i) {
        pipes.write(c.chunks[i]);
        if (i + 1 < c.chunks.size()) {
            EXPECT_FALSE(transport.waitForInputEnd(30ms)); // pulls the chunk in as one read
        }
    }
    pipes.closeClientOutput();

    std::vector<int> ids;
    while (const auto message = transport.readMessage())
        ids.push_back(message->value("id"_L1).toInt());
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(transport.framingMode(), c.framing);
}

const QByteArray ping1 = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
const QByteArray ping2 = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
using Mode = MCPStdioTransport::FramingMode;

INSTANTIATE_TEST_SUITE_P(Framing, TransportReads,
    testing::Values(ReadCase{ "LinesWithBlankLinesInOneWrite", { ping1 + "\n\n \r\n" + ping2 + "\n" }, { 1, 2 },
                        Mode::newlineDelimited },
        ReadCase{
            "JunkLineThenPingInOneWrite", { "this is not json\n" + ping1 + "\n" }, { 1 }, Mode::newlineDelimited },
        ReadCase{ "LineSplitAcrossReads", { ping1.left(10), ping1.mid(10) + "\n" }, { 1 }, Mode::newlineDelimited },
        ReadCase{ "ArraysAndBareValuesDropped", { "[1,2]\n3\n\"x\"\n" + ping1 + "\n" }, { 1 }, Mode::newlineDelimited },
        ReadCase{ "FrameHeaderThenBodyInLaterRead", { frame(ping1).left(22), frame(ping1).mid(22) }, { 1 },
            Mode::contentLength },
        ReadCase{
            "FrameHeaderNameSplitAcrossReads", { "Content-Len", frame(ping1).mid(11) }, { 1 }, Mode::contentLength },
        ReadCase{ "FrameHeaderLineWithoutSeparatorYet",
            { "Content-Length: " + QByteArray::number(ping1.size()) + "\r\n", "\r\n" + ping1 }, { 1 },
            Mode::contentLength },
        ReadCase{ "FrameWithLineFeedsAndOtherHeaders",
            { "content-type: application/json\ncontent-LENGTH:  " + QByteArray::number(ping1.size()) + " \n\n"
                + ping1 },
            { 1 }, Mode::contentLength },
        ReadCase{ "TwoFramesInOneWrite", { frame(ping1) + frame(ping2) }, { 1, 2 }, Mode::contentLength },
        ReadCase{ "FrameBodyNotAnObjectDropped", { frame("[1]") + frame(ping2) }, { 2 }, Mode::contentLength },
        ReadCase{
            "NegativeLengthIsNoFrame", { "Content-Length: -5\r\n\r\n" + ping1 + "\n" }, { 1 }, Mode::newlineDelimited },
        ReadCase{ "LineThenFrameInOneWrite", { ping1 + "\n" + frame(ping2) }, { 1, 2 }, Mode::contentLength },
        ReadCase{
            "IncompleteTailAtEndOfInputGivenUp", { ping1 + "\n" + ping2.left(12) }, { 1 }, Mode::newlineDelimited },
        ReadCase{ "OverflowingLengthResynchronisesAtTheNextLine",
            { "Content-Length: 99999999999999999999\r\n\r\n" + ping1 + "\n" + frame(ping2) }, { 1, 2 },
            Mode::contentLength },
        ReadCase{ "HeaderWithoutBlankLineResynchronisesAtTheNextLine",
            { "Content-Length: 12\r\n" + ping1 + "\n", frame(ping2) }, { 1, 2 }, Mode::contentLength },
        ReadCase{ "IncompleteFrameAtEndOfInputGivenUp", { frame(ping1).chopped(3) }, {}, Mode::unknown }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MCPStdioTransport, RepliesInTheFramingTheClientShowed)
{
    Pipes pipes;
    MCPStdioTransport transport(pipes.serverInput(), pipes.serverOutput());
    const QJsonObject reply{ { u"id"_s, 1 } };

    transport.send(reply);
    EXPECT_EQ(pipes.written(), "Content-Length: 8\r\n\r\n{\"id\":1}") << "before any message";

    pipes.write(ping1 + "\n");
    ASSERT_TRUE(transport.readMessage());
    transport.send(reply);
    EXPECT_EQ(pipes.written(), "{\"id\":1}\n");

    pipes.write(frame(ping2));
    ASSERT_TRUE(transport.readMessage());
    transport.send(reply);
    EXPECT_EQ(pipes.written(), "Content-Length: 8\r\n\r\n{\"id\":1}");

    pipes.write(ping1 + "\n");
    ASSERT_TRUE(transport.readMessage());
    transport.send(reply);
    EXPECT_EQ(pipes.written(), "Content-Length: 8\r\n\r\n{\"id\":1}") << "a frame once seen stays the framing";
}

TEST(MCPStdioTransport, WaitingForTheEndKeepsWhatArrives)
{
    Pipes pipes;
    MCPStdioTransport transport(pipes.serverInput(), pipes.serverOutput());
    EXPECT_FALSE(transport.waitForInputEnd(20ms));
    pipes.write(ping1 + "\n");
    EXPECT_FALSE(transport.waitForInputEnd(20ms));
    pipes.closeClientOutput();
    EXPECT_TRUE(transport.waitForInputEnd(10s));
    EXPECT_TRUE(transport.waitForInputEnd(0ms)) << "the end is remembered";

    const auto message = transport.readMessage();
    ASSERT_TRUE(message) << "a message that came before the end is still served";
    EXPECT_EQ(message->value("id"_L1).toInt(), 1);
    EXPECT_FALSE(transport.readMessage());
}

// Some clients hand over non-blocking pipes: "nothing yet" must not read as the end of input.
TEST(MCPStdioTransport, NonBlockingInputWaitsForBytes)
{
    Pipes pipes;
    ASSERT_EQ(::fcntl(pipes.serverInput(), F_SETFL, O_NONBLOCK), 0);
    MCPStdioTransport transport(pipes.serverInput(), pipes.serverOutput());
    const pid_t server = ::gettid();
    std::thread client([&] {
        EXPECT_TRUE(waitUntil([&] { return isWaitingInPoll(server); }));
        pipes.write(ping1 + "\n");
        pipes.closeClientOutput();
    });
    const auto message = transport.readMessage();
    client.join();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->value("id"_L1).toInt(), 1);
    EXPECT_FALSE(transport.readMessage());
}

// What the client reads back: every JSON line or frame body the server wrote, in order.
QList<QJsonObject> replies(const QByteArray &written)
{
    QList<QJsonObject> objects;
    for (QByteArray rest = written; !rest.isEmpty();) {
        if (rest.startsWith("Content-Length: ")) {
            const qsizetype separator = rest.indexOf("\r\n\r\n");
            const qsizetype length = rest.mid(16, separator - 16).toLongLong();
            objects.append(QJsonDocument::fromJson(rest.mid(separator + 4, length)).object());
            rest.remove(0, separator + 4 + length);
        } else {
            const qsizetype feed = rest.indexOf('\n');
            objects.append(QJsonDocument::fromJson(rest.left(feed)).object());
            rest.remove(0, feed < 0 ? rest.size() : feed + 1);
        }
    }
    return objects;
}

int errorCode(const QJsonObject &reply)
{
    EXPECT_TRUE(reply.value("id"_L1).isNull());
    return reply.value("error"_L1).toObject().value("code"_L1).toInt();
}

// Writes from a thread of its own, so that writes bigger than a pipe holds can go through.
class Writer
{
public:
    Writer(Pipes &pipes, std::function<void(Pipes &)> write)
        : m_thread([&pipes, write = std::move(write)] { write(pipes); })
    { }
    ~Writer() { m_thread.join(); }

private:
    std::thread m_thread;
};

void writeRepeated(Pipes &pipes, char c, qsizetype count)
{
    const QByteArray block(64 * 1024, c);
    for (qsizetype left = count; left > 0; left -= block.size())
        pipes.write(block.left(qMin(left, block.size())));
}

} // namespace

TEST(MCPStdioTransport, ABrokenHeaderIsAnsweredWithAParseError)
{
    const QByteArray brokenHeaders[] = {
        "Content-Length: 99999999999999999999\r\n\r\n",
        "Content-Length: 12\r\n",
        "Content-Length: twelve\r\n\r\n",
        "Content-Length: -3\n\n",
    };
    for (const QByteArray &broken : brokenHeaders) {
        Pipes pipes;
        MCPStdioTransport transport(pipes.serverInput(), pipes.serverOutput());
        pipes.write(broken + ping1 + "\n");
        pipes.closeClientOutput();
        const auto message = transport.readMessage();
        ASSERT_TRUE(message) << broken.toStdString();
        EXPECT_EQ(message->value("id"_L1).toInt(), 1);
        const QList<QJsonObject> answered = replies(pipes.written());
        ASSERT_EQ(answered.size(), 1) << broken.toStdString();
        EXPECT_EQ(errorCode(answered[0]), -32700);
    }
}

TEST(MCPStdioTransport, LongMessagesAreReadInOnePass)
{
    // Arriving in 64 KiB reads, these took minutes while every read rescanned the whole buffer.
    const qsizetype size = 24 * 1024 * 1024;
    Pipes pipes;
    MCPStdioTransport transport(pipes.serverInput(), pipes.serverOutput());
    {
        const Writer writer(pipes, [size](Pipes &p) {
            p.write(R"({"id":1,"text":")");
            writeRepeated(p, 'x', size);
            p.write("\"}\n");
        });
        const auto line = transport.readMessage();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->value("text"_L1).toString().size(), size);
    }
    {
        const QByteArray head = R"({"id":2,"text":")";
        const Writer writer(pipes, [&](Pipes &p) {
            p.write("Content-Length: " + QByteArray::number(head.size() + size + 2) + "\r\n\r\n" + head);
            writeRepeated(p, 'y', size);
            p.write("\"}");
        });
        const auto framed = transport.readMessage();
        ASSERT_TRUE(framed);
        EXPECT_EQ(framed->value("id"_L1).toInt(), 2);
        EXPECT_EQ(framed->value("text"_L1).toString().size(), size);
    }
}

TEST(MCPStdioTransport, MessagesOverTheLimitAreRefusedAndPassedOver)
{
    const qsizetype over = MCPStdioTransport::maximumMessageSize + 1;
    Pipes pipes;
    MCPStdioTransport transport(pipes.serverInput(), pipes.serverOutput());
    const Writer writer(pipes, [over](Pipes &p) {
        p.write("Content-Length: " + QByteArray::number(over) + "\r\n\r\n");
        writeRepeated(p, ' ', over);
        p.write(ping1 + "\n");
        writeRepeated(p, 'z', over);
        p.write("\n" + ping2 + "\n");
        p.closeClientOutput();
    });
    QList<int> ids;
    while (const auto message = transport.readMessage())
        ids.append(message->value("id"_L1).toInt());
    EXPECT_EQ(ids, (QList<int>{ 1, 2 }));
    const QList<QJsonObject> answered = replies(pipes.written());
    ASSERT_EQ(answered.size(), 2);
    EXPECT_EQ(errorCode(answered[0]), -32600);
    EXPECT_EQ(errorCode(answered[1]), -32600);
}
