#include "agent_clis.h"
#include "app/single_instance.h"
#include "cli_environment.h"
#include "corpus_fixture.h"
#include "mock_server.h"
#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "platform/process_identity.h"
#include "platform/user_defaults.h"
#include "process_test_support.h"
#include "run_record_builder.h"
#include "storage/agent_run_store.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The real executable, started in the test's home with the real `claude` against the loopback mock,
// and ended by a signal as a session manager or a terminal ends it.

namespace {

class AppProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto claude = AgentClis::executable(AgentCli::Claude);
        ASSERT_TRUE(claude) << claude.error().toStdString();
        m_claude = *claude;
        // Threads never titled: the app titles them at start, one `claude` one-shot each, which the
        // mock keeps waiting for their answer. The corpus is as old as the day it was written: the
        // app, on the real clock, lists it with no visibility age.
        copyCorpusToHome();
        UserDefaults::setValue(Preferences::threadMaxAgeDays.key, 0);
        const QString home = TestEnvironment::scratchHome();
        TestEnvironment::writeFile(home + u"/.claude.json"_s,
            R"({"oauthAccount": {"accountUuid": "00000000-0000-4000-8000-000000000001",
                "emailAddress": "dev@example.invalid"}})");
        auto mock = MockServer::start(MockServer::Api::Anthropic, home + u"/mock"_s,
            { .arguments = { u"--side-text"_s, u"A title that takes its time"_s, u"--chunk"_s, u"1"_s, u"--delay-ms"_s,
                  u"30000"_s } });
        ASSERT_TRUE(mock) << mock.error().toStdString();
        m_mock = std::move(*mock);
    }

    QProcessEnvironment environment() const
    {
        const QString home = TestEnvironment::scratchHome();
        QProcessEnvironment environment = CliEnvironment::claude(CliFolders::ofRunningTest(), *m_mock);
        // The folders, and the session bus a desktop launch finds the running instance on.
        for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                 "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS" })
            if (qEnvironmentVariableIsSet(name))
                environment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        environment.insert(u"HOME"_s, home);
        environment.insert(u"PATH"_s, QFileInfo(m_claude).absolutePath() + u":/usr/bin:/bin"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
        return environment;
    }

    // Starts the app and waits until it runs at least `count` `claude` children.
    QList<pid_t> startWithClaudeChildren(
        QProcess &app, int count, QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        app.setProcessEnvironment(environment());
        app.setProcessChannelMode(channels);
        app.start(TestEnvironment::binaryDir() + u"/src/app/corvane"_s, {});
        EXPECT_TRUE(app.waitForStarted());
        QList<pid_t> children;
        const bool running = waitUntil(
            [&] {
                children.clear();
                const QHash<pid_t, QByteArray> all = childProcessesOf(static_cast<pid_t>(app.processId()));
                for (auto it = all.cbegin(); it != all.cend(); ++it) {
                    if (it.value().contains("claude"))
                        children.append(it.key());
                }
                return children.size() >= count;
            },
            90s);
        EXPECT_TRUE(running) << "claude children seen: " << children.size();
        return children;
    }

    QString m_claude;
    std::unique_ptr<MockServer> m_mock;
};

} // namespace

// SIGTERM while the app's title one-shots run: the app quits as when its last window closes, and no
// child of it is alive a few seconds later.
TEST_F(AppProcess, SigtermQuitsAndNoChildOutlivesTheApp)
{
    QProcess app;
    const QList<pid_t> children = startWithClaudeChildren(app, 2);
    ASSERT_GE(children.size(), 2);

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30'000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "quit, not killed by the signal";
    EXPECT_EQ(app.exitCode(), 0);
    for (const pid_t child : children)
        EXPECT_TRUE(waitUntil([child] { return livingGroupMembers(child).isEmpty(); }, 5s)) << child;
}

// A data folder an older version made with the usual rights is the user's alone once the app ran,
// and so is everything the app wrote there itself.
TEST_F(AppProcess, TheDataFolderIsMadePrivateAtStart)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + u"/Corvane"_s;
    for (const QString &file : { u"/thread-metadata.json"_s, u"/agent-runs/A1B2.json"_s,
             u"/Attachments/9F0E2D1C-0000-4000-8000-000000000001/notes.md"_s })
        TestEnvironment::writeFile(data + file, "{}");
    QDirIterator made(data, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (made.hasNext())
        ::chmod(QFile::encodeName(made.next()).constData(), made.fileInfo().isDir() ? 0755 : 0644);
    ::chmod(QFile::encodeName(data).constData(), 0755);

    QProcess app;
    // Titles are asked for once the listing is done (and saved).
    ASSERT_GE(startWithClaudeChildren(app, 2).size(), 2);
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30'000));

    QStringList entries{ data };
    QDirIterator it(
        data, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    EXPECT_TRUE(entries.contains(data + u"/thread-summary-cache.json"_s)) << "the app saved its listing";
    for (const QString &entry : std::as_const(entries)) {
        struct stat status {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(entry).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 077, 0u) << entry.toStdString() << " is " << std::oct << (status.st_mode & 0777);
    }
}

// A second launch over the same data folder (common from a desktop) starts nothing of its own: it
// hands its arguments to the running instance, which comes forward, and ends. Without a session bus
// it cannot reach the running instance and is refused with a message that says why.
TEST_F(AppProcess, ASecondLaunchOverOneDataFolderHandsOverAndEnds)
{
    QProcess first;
    ASSERT_GE(startWithClaudeChildren(first, 1, QProcess::SeparateChannels).size(), 1);
    QByteArray firstErrors;
    const auto firstSaid = [&](const QByteArray &text) {
        firstErrors += first.readAllStandardError();
        return firstErrors.contains(text);
    };

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(TestEnvironment::binaryDir() + u"/src/app/corvane"_s, { u"--from-the-desktop"_s });
    ASSERT_TRUE(second.waitForFinished(60'000)) << "a second instance started";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("is already running")) << "it says where the window went";
    EXPECT_TRUE(waitUntil([&] { return firstSaid("--from-the-desktop"); }, 30s))
        << "the running instance got the arguments: " << firstErrors.constData();
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess busless;
    QProcessEnvironment environment = this->environment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/corvane-test-bus"_s);
    busless.setProcessEnvironment(environment);
    busless.start(TestEnvironment::binaryDir() + u"/src/app/corvane"_s, {});
    ASSERT_TRUE(busless.waitForFinished(60'000)) << "a second instance started without a bus";
    EXPECT_EQ(busless.exitCode(), 1);
    const QByteArray refusal = busless.readAllStandardError();
    EXPECT_TRUE(refusal.contains("Only one Corvane can use a data folder at a time")) << refusal.constData();
    EXPECT_TRUE(refusal.contains(QFile::encodeName(qEnvironmentVariable("XDG_DATA_HOME") + u"/Corvane"_s)))
        << refusal.constData();
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30'000));
    EXPECT_EQ(first.exitCode(), 0);
}

// A launch while the running instance quits (a window closed, a session ending) starts once that
// instance has ended: the quitting instance gives up its bus name at once and refuses a hand-over,
// and the launch waits for the data folder's lock. Each round quits the instance of the round
// before and launches the next one that long after the signal.
TEST_F(AppProcess, ALaunchWhileTheRunningInstanceQuitsStartsOnceItEnds)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    const QString name = SingleInstance::busName(qEnvironmentVariable("XDG_DATA_HOME") + u"/Corvane"_s);
    const auto offers = [&](const QProcess &app) {
        const QDBusReply<uint> pid = bus.interface()->servicePid(name);
        return pid.isValid() && qint64(pid.value()) == app.processId();
    };
    const auto launch = [&](QProcess &app) {
        app.setProcessEnvironment(environment());
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(TestEnvironment::binaryDir() + u"/src/app/corvane"_s, {});
        return app.waitForStarted();
    };

    auto running = std::make_unique<QProcess>();
    ASSERT_TRUE(launch(*running));
    ASSERT_TRUE(waitUntil([&] { return offers(*running); }, 90s)) << "the first instance is on the bus";
    for (const auto delay : { 0ms, 50ms, 100ms }) {
        ::kill(static_cast<pid_t>(running->processId()), SIGTERM);
        std::this_thread::sleep_for(delay); // the next launch this far into the quit
        auto next = std::make_unique<QProcess>();
        ASSERT_TRUE(launch(*next));
        ASSERT_TRUE(running->waitForFinished(30'000)) << delay.count() << " ms";
        EXPECT_EQ(running->exitCode(), 0);
        EXPECT_TRUE(waitUntil([&] { return offers(*next) || next->state() == QProcess::NotRunning; }, 90s));
        ASSERT_EQ(next->state(), QProcess::Running)
            << "a launch " << delay.count() << " ms into a quit ended with " << next->exitCode();
        EXPECT_TRUE(offers(*next)) << delay.count() << " ms";
        running = std::move(next);
    }
    ::kill(static_cast<pid_t>(running->processId()), SIGTERM);
    ASSERT_TRUE(running->waitForFinished(30'000));
    EXPECT_EQ(running->exitCode(), 0);
}

// A run the app was writing when it was killed ends as interrupted at the next start, though its
// thread is never opened there: its record no longer says "running", so no list reads it as done.
TEST_F(AppProcess, ARunLeftRunningByAKilledInstanceIsClosedAtTheNextStart)
{
    QProcess first;
    ASSERT_GE(startWithClaudeChildren(first, 1).size(), 1);
    const std::optional<QString> writer = ProcessIdentity::of(first.processId());
    ASSERT_TRUE(writer);
    // The record as the instance saves a run that goes on: running, in its name.
    AgentRunRecord record = RunRecordBuilder(AgentRunStatus::Running).record;
    record.finalSummary = u"Half of the answer"_s;
    const QString file = AppPaths::dataPath(u"agent-runs/5b1c3a6e-0d2f-4c1a-9e8b-7f6a5d4c3b2a.json"_s);
    TestEnvironment::writeFile(
        file, QJsonDocument(AgentRunStore::payload({ record }, { { record.runID, *writer } })).toJson());
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30'000));

    QProcess second;
    ASSERT_GE(startWithClaudeChildren(second, 1).size(), 1);
    const auto status = [&] {
        QFile stored(file);
        if (!stored.open(QIODevice::ReadOnly))
            return QString();
        return QJsonDocument::fromJson(stored.readAll())
            .object()
            .value("runs"_L1)
            .toArray()
            .at(0)
            .toObject()
            .value("status"_L1)
            .toString();
    };
    EXPECT_TRUE(waitUntil([&] { return status() == u"failed"_s; }, 30s)) << status().toStdString();
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains(AgentRunStore::interruptedRunMessage().toUtf8()));
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    EXPECT_TRUE(second.waitForFinished(30'000));
}
