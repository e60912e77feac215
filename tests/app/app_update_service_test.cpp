#include "app/app_update_service.h"
#include "loopback_http_server.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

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
