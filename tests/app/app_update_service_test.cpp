#include "app/app_update_service.h"
#include "loopback_http_server.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A feed whose answer the test sets; it counts the requests.
struct Feed {
    QByteArray body = R"({"version":"2.0.0","url":"https://127.0.0.1/corvane/2.0.0"})";
    int status = 200;
    int requests = 0;
    LoopbackHttpServer server{ [this](const QByteArray &) {
        ++requests;
        return LoopbackHttpServer::Reply{ status, body };
    } };
    QString address() const { return server.address() + u"/feed.json"_s; }
};

} // namespace

TEST(AppUpdateService, WithoutAFeedItStaysInert)
{
    for (const QString &address : { QString(), u"   "_s, u"file:///etc/feed.json"_s, u"javascript:alert(1)"_s }) {
        VirtualClock clock;
        AppUpdateService service(clock, address, u"1.0.0"_s);
        EXPECT_FALSE(service.isUpdateFeedConfigured()) << address.toStdString();
        EXPECT_EQ(clock.pendingTimerCount(), 0) << "no probe timer";
        QSignalSpy failed(&service, &AppUpdateService::checkFailed);
        service.checkForUpdates();
        service.probeForUpdate(true);
        EXPECT_FALSE(service.lastProbeDate());
        EXPECT_FALSE(service.isUpdateAvailable());
        EXPECT_EQ(failed.count(), 0);
    }
}

// Start probes at once; an unforced probe within five minutes of the last one is skipped, one after
// it runs; the timer probes every fifteen minutes.
TEST(AppUpdateService, ProbesAreSpacedAndReportWhatTheFeedSays)
{
    Feed feed;
    VirtualClock clock;
    const QDateTime start = clock.now();
    AppUpdateService service(clock, feed.address(), u"1.4.2"_s);
    QSignalSpy changes(&service, &AppUpdateService::updateStateChanged);
    ASSERT_TRUE(waitUntil([&] { return service.isUpdateAvailable(); }, 30s));
    EXPECT_EQ(feed.requests, 1);
    EXPECT_EQ(service.latestVersion(), u"2.0.0"_s);
    EXPECT_EQ(service.downloadPage(), QUrl(u"https://127.0.0.1/corvane/2.0.0"_s));
    EXPECT_EQ(service.lastProbeDate(), start);

    clock.advance(120s);
    service.probeForUpdate(false);
    EXPECT_EQ(service.lastProbeDate(), start) << "too soon after the last";
    clock.advance(240s);
    feed.body = R"({"version":"1.4.2","url":"https://127.0.0.1/corvane/1.4.2"})";
    service.probeForUpdate(false);
    EXPECT_EQ(service.lastProbeDate(), start.addSecs(360));
    ASSERT_TRUE(waitUntil([&] { return !service.isUpdateAvailable(); }, 30s));
    EXPECT_EQ(feed.requests, 2);
    EXPECT_EQ(service.latestVersion(), QString()) << "no update: no version";
    EXPECT_EQ(changes.count(), 2);

    // The timer's first tick, 900 s after the start.
    feed.body = R"({"version":"1.10.0","url":"http://127.0.0.1/corvane/1.10.0"})";
    clock.advance(AppUpdateService::probeInterval - 360s);
    ASSERT_TRUE(waitUntil([&] { return service.isUpdateAvailable(); }, 30s));
    EXPECT_EQ(service.latestVersion(), u"1.10.0"_s) << "versions compare by number, not by text";
    EXPECT_EQ(feed.requests, 3);
}

// Answers that say nothing usable change nothing, and the user's check says why.
TEST(AppUpdateService, AnUnusableAnswerChangesNothing)
{
    const struct {
        int status;
        QByteArray body;
    } cases[] = {
        { 500, R"({"version":"3.0","url":"https://127.0.0.1/x"})" },
        { 200, "not json" },
        { 200, R"({"version":"","url":"https://127.0.0.1/x"})" },
        { 200, R"({"version":"3.0","url":"file:///usr/bin/true"})" },
        { 200, R"({"version":"3.0"})" },
    };
    for (const auto &c : cases) {
        Feed feed;
        VirtualClock clock;
        AppUpdateService service(clock, feed.address(), u"1.0"_s);
        ASSERT_TRUE(waitUntil([&] { return feed.requests == 1; }, 30s));
        // The offered update stays while the feed cannot say otherwise.
        feed.status = c.status;
        feed.body = c.body;
        QSignalSpy failed(&service, &AppUpdateService::checkFailed);
        QSignalSpy offered(&service, &AppUpdateService::updateOffered);
        ASSERT_TRUE(waitUntil([&] { return service.isUpdateAvailable(); }, 30s));
        service.checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, 30s)) << c.body.constData();
        EXPECT_EQ(offered.count(), 0);
        EXPECT_TRUE(service.isUpdateAvailable()) << c.body.constData();
        EXPECT_EQ(service.latestVersion(), u"2.0.0"_s);
    }
}

// The user's check asks the feed even right after a probe, and answers either way.
TEST(AppUpdateService, TheUsersCheckAlwaysAnswers)
{
    Feed feed;
    VirtualClock clock;
    AppUpdateService service(clock, feed.address(), u"2.0.0"_s);
    QSignalSpy none(&service, &AppUpdateService::noUpdateFound);
    QSignalSpy offered(&service, &AppUpdateService::updateOffered);
    service.checkForUpdates(); // while the start probe is out: its answer is the user's
    ASSERT_TRUE(waitUntil([&] { return none.count() == 1; }, 30s));
    EXPECT_EQ(feed.requests, 1);
    feed.body = R"({"version":"2.0.1","url":"https://127.0.0.1/corvane/2.0.1"})";
    service.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return offered.count() == 1; }, 30s));
    EXPECT_EQ(offered.first().first().toString(), u"2.0.1"_s);
    EXPECT_TRUE(service.isUpdateAvailable());
    EXPECT_EQ(feed.requests, 2);
}

// Redirects are followed, relative ones too, at most five in a row and only to addresses the feed
// itself could have had; the user's check says why it gave up.
TEST(AppUpdateService, RedirectsAreFollowedWithinTheirLimits)
{
    const QByteArray update = R"({"version":"2.0.0","url":"https://127.0.0.1/corvane/2.0.0"})";
    const struct {
        const char *name;
        QByteArray location; // where /feed.json leads; every other path answers the update
        int requests;
        bool offered;
    } cases[] = {
        { "Relative", "/next.json", 2, true },
        { "ToItself", "/feed.json", 6, false },
        { "AwayFromLoopback", "http://updates.example.com/feed.json", 1, false },
    };
    for (const auto &c : cases) {
        int requests = 0;
        LoopbackHttpServer server([&](const QByteArray &head) {
            ++requests;
            if (LoopbackHttpServer::path(head) == "/feed.json"_L1)
                return LoopbackHttpServer::Reply{ 302, {}, "Location: " + c.location + "\r\n" };
            return LoopbackHttpServer::Reply{ 200, update };
        });
        VirtualClock clock;
        AppUpdateService service(clock, server.address() + u"/feed.json"_s, u"1.0"_s);
        QSignalSpy offered(&service, &AppUpdateService::updateOffered);
        QSignalSpy failed(&service, &AppUpdateService::checkFailed);
        service.checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return offered.count() + failed.count() == 1; }, 30s)) << c.name;
        EXPECT_EQ(offered.count() == 1, c.offered) << c.name;
        EXPECT_EQ(requests, c.requests) << c.name;
        if (!c.offered) {
            EXPECT_EQ(failed.first().first().toString(),
                u"The update feed redirected too often, or to an address it may not lead to."_s)
                << c.name;
        }
    }
}

namespace {

// A loopback feed of 300 MB on a thread of its own, written as fast as the connection takes it: what
// it counts as written is what the client's side of the connection took in (its reads and the
// kernel's buffers). It may send the client to the large body with a redirect first, and may leave
// the body's length unsaid (the end of the connection ends the body).
class HugeFeed
{
public:
    static constexpr qint64 size = 300 * 1024 * 1024;
    struct Shape {
        bool redirected = false;
        bool declaresLength = true;
    };

    explicit HugeFeed(Shape shape)
    {
        m_server.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_server, [this, shape] { m_server.start(shape); }, Qt::BlockingQueuedConnection);
    }
    ~HugeFeed()
    {
        QMetaObject::invokeMethod(
            &m_server, [this] { m_server.stop(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString address() const { return u"http://127.0.0.1:%1/feed.json"_s.arg(m_server.port.load()); }
    qint64 written() const { return m_server.written.load(); }
    bool closed() const { return m_server.closed.load(); }

private:
    class Server : public QObject
    {
    public:
        void start(Shape shape)
        {
            m_shape = shape;
            m_listener = new QTcpServer(this);
            m_listener->listen(QHostAddress::LocalHost, 0);
            port = m_listener->serverPort();
            connect(
                m_listener, &QTcpServer::newConnection, this, [this] { accept(m_listener->nextPendingConnection()); });
        }
        void stop() { delete std::exchange(m_listener, nullptr); }

        std::atomic<quint16> port = 0;
        std::atomic<qint64> written = 0;
        std::atomic<bool> closed = false;

    private:
        void accept(QTcpSocket *socket)
        {
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
            auto head = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                *head += socket->readAll();
                if (!head->contains("\r\n\r\n") || m_answering)
                    return;
                if (m_shape.redirected && head->startsWith("GET /feed.json ")) {
                    head->clear();
                    socket->write("HTTP/1.1 302 Found\r\nLocation: /big.json\r\nContent-Length: 0\r\n\r\n");
                    return;
                }
                m_answering = true;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                    + (m_shape.declaresLength ? "Content-Length: " + QByteArray::number(size) : "Connection: close")
                    + "\r\n\r\n{\"version\":\"9.0\",\"padding\":\"");
                more(socket);
            });
            connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket](qint64 bytes) {
                if (!m_answering)
                    return;
                written += bytes;
                more(socket);
            });
            connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                closed = m_answering;
                socket->deleteLater();
            });
        }
        // Keeps a little queued, so the client's side is never waited for.
        void more(QTcpSocket *socket)
        {
            static const QByteArray chunk(64 * 1024, 'x');
            while (socket->bytesToWrite() < 4 * chunk.size() && m_queued < size) {
                socket->write(chunk);
                m_queued += chunk.size();
            }
        }

        Shape m_shape;
        QTcpServer *m_listener = nullptr;
        bool m_answering = false;
        qint64 m_queued = 0;
    };

    QThread m_thread;
    Server m_server;
};

// The most the kernel lets a connection's receive buffer grow to (it holds what arrived whether the
// client reads it or not): the third figure of tcp_rmem, 6 MiB on a stock kernel.
qint64 largestReceiveBuffer()
{
    QFile limits(u"/proc/sys/net/ipv4/tcp_rmem"_s);
    if (limits.open(QIODevice::ReadOnly)) {
        if (const QList<QByteArray> figures = limits.readAll().simplified().split(' '); figures.size() == 3)
            return figures[2].toLongLong();
    }
    return 6 * 1024 * 1024;
}

} // namespace

// A feed far past its 64 KiB is not read on, whether it says its length or not and whether a
// redirect leads to it, even while the application's thread is busy: the request ends at the limit
// (at its head when the length says so), and the client took in no more than the limit and what the
// connection's buffers hold.
TEST(AppUpdateService, AHugeFeedIsReadNoFurtherThanItsLimit)
{
    const struct {
        const char *name;
        HugeFeed::Shape shape;
    } cases[] = {
        { "WithItsLength", { .redirected = false, .declaresLength = true } },
        { "WithoutItsLength", { .redirected = false, .declaresLength = false } },
        { "RedirectedWithItsLength", { .redirected = true, .declaresLength = true } },
        { "RedirectedWithoutItsLength", { .redirected = true, .declaresLength = false } },
    };
    for (const auto &c : cases) {
        HugeFeed feed(c.shape);
        VirtualClock clock;
        AppUpdateService service(clock, feed.address(), u"1.0"_s);
        QSignalSpy failed(&service, &AppUpdateService::checkFailed);
        service.checkForUpdates();
        // The body starts to come while this thread is busy a moment (a window starting): what is
        // read meanwhile is read on Qt's own network thread.
        ASSERT_TRUE(waitUntil([&] { return feed.written() > 0; }, 30s)) << c.name;
        for (const QDeadlineTimer busy(2s); !busy.hasExpired() && feed.written() < 8 * 1024 * 1024;)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, 60s)) << c.name;
        EXPECT_EQ(failed.first().first().toString(), u"The update feed is larger than 64 KiB."_s) << c.name;
        ASSERT_TRUE(waitUntil([&] { return feed.closed(); }, 30s)) << c.name;
        EXPECT_FALSE(service.isUpdateAvailable()) << c.name;
        EXPECT_LT(feed.written(), 4 * 1024 * 1024 + largestReceiveBuffer()) << c.name << ": bytes the client took in";
    }
}

// Only https is followed, the feed, its redirect and its page alike, unless the feed's setting names a
// loopback address: a local feed may be plain http, and lead only to loopback addresses.
TEST(AppUpdateService, OnlyHttpsIsFollowedUnlessTheFeedIsLocal)
{
    struct Case {
        const char *url;
        const char *feed;
        bool accepted;
    };
    const Case cases[] = {
        { "https://updates.example.com/feed.json", "https://updates.example.com/feed.json", true },
        { "http://updates.example.com/feed.json", "http://updates.example.com/feed.json", false },
        { "https://example.com/download", "https://updates.example.com/feed.json", true },
        { "http://example.com/download", "https://updates.example.com/feed.json", false },
        { "http://127.0.0.1:8080/feed.json", "http://127.0.0.1:8080/feed.json", true },
        { "http://localhost/feed.json", "http://localhost/feed.json", true },
        { "http://[::1]/feed.json", "http://[::1]/feed.json", true },
        { "http://127.0.0.1/download", "http://127.0.0.1:8080/feed.json", true },
        { "http://example.com/download", "http://127.0.0.1:8080/feed.json", false },
        { "http://127.0.0.1/download", "https://updates.example.com/feed.json", false },
        { "ftp://example.com/download", "https://updates.example.com/feed.json", false },
        { "file:///usr/bin/true", "http://127.0.0.1:8080/feed.json", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            AppUpdateService::isAcceptedAddress(QUrl(QString::fromLatin1(c.url)), QUrl(QString::fromLatin1(c.feed))),
            c.accepted)
            << c.url << " for " << c.feed;

    VirtualClock clock;
    AppUpdateService plain(clock, u"http://updates.example.com/feed.json"_s, u"1.0"_s);
    EXPECT_FALSE(plain.isUpdateFeedConfigured()) << "a plain http feed elsewhere than loopback is not asked";
}
