#include "agents/claude/detail/permission_bridge_exchange.h"
#include "agents/claude/detail/permission_bridge_notification.h"
#include "mcp_test_client.h"
#include "test_environment.h"

#include <QDBusConnection>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using PermissionPromptBridge::permissionBridgeRootURL;

namespace {

// Waits until the spy has seen the session `times` times (or the time is up); the sessions seen.
QStringList waitForSession(
    QSignalSpy &spy, const QString &session, int times = 1, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto seen = [&] {
        QStringList sessions;
        for (const QList<QVariant> &arguments : std::as_const(spy))
            sessions.append(arguments.at(0).toString());
        return sessions;
    };
    while (seen().count(session) < times && std::chrono::steady_clock::now() < deadline)
        spy.wait(50);
    return seen();
}

NativePermissionBridgeRequest makeRequest(const QString &id, const QString &session)
{
    return { .id = id,
        .bridgeSessionID = session,
        .requestedToolName = u"Bash"_s,
        .command = u"ls"_s,
        .toolInputJSON = std::nullopt,
        .createdAt = QDateTime::currentDateTimeUtc() };
}

} // namespace

// Without the bus (or when its signal is lost) the receiver still sees files come and go.
TEST(PermissionBridgeChangeReceiver, SeesFilesWrittenWithoutANotification)
{
    const QString root = permissionBridgeRootURL();
    ASSERT_TRUE(PermissionPromptBridge::ensurePermissionBridgeDirectories(root));
    PermissionBridgeChangeReceiver receiver(root, 100ms);
    QSignalSpy spy(&receiver, &PermissionBridgeChangeReceiver::requestsDidChange);

    // Written by hand, as a process without a bus would leave it.
    const QString path = TestEnvironment::writeFile(
        root + u"/requests/QUIET/R1.json"_s, QJsonDocument(makeRequest(u"R1"_s, u"QUIET"_s).jsonObject()).toJson());
    EXPECT_TRUE(waitForSession(spy, u"QUIET"_s).contains(u"QUIET"_s));

    spy.clear();
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(waitForSession(spy, u"QUIET"_s).contains(u"QUIET"_s)) << "a removal is a change too";
}

TEST(PermissionBridgeChangeReceiver, ReceivesTheBusNotificationOfAnotherProcess)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (scripts/run-tests.sh provides one)";
    const QString root = permissionBridgeRootURL();
    ASSERT_TRUE(PermissionPromptBridge::ensurePermissionBridgeDirectories(root));
    // A rescan so rare that only the bus can explain a prompt signal for a session whose
    // files never change: removing a session that has no files.
    PermissionBridgeChangeReceiver receiver(root, std::chrono::hours(1));
    ASSERT_TRUE(receiver.listensOnBus());
    QSignalSpy spy(&receiver, &PermissionBridgeChangeReceiver::requestsDidChange);

    PermissionPromptBridge::removePermissionBridgeSession(u"IN-PROCESS"_s, root);
    EXPECT_TRUE(waitForSession(spy, u"IN-PROCESS"_s).contains(u"IN-PROCESS"_s));

    // A bridge process posts when it clears its session at start and end, then exits at once.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"CORVANE_PERMISSION_BRIDGE_SESSION_ID"_s, u"OTHER-PROCESS"_s);
    McpTest::ProcessClient bridge(environment);
    bridge.closeInput();
    ASSERT_EQ(bridge.exitCode(), 0);
    const QStringList seen = waitForSession(spy, u"OTHER-PROCESS"_s, 2);
    EXPECT_EQ(seen.count(u"OTHER-PROCESS"_s), 2) << "one at start and one at the end";
}
