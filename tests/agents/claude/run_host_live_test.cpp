#include "peers_test_support.h"
#include "platform/app_paths.h"
#include "process_test_support.h"
#include "qt_test_printers.h"
#include "storage/agent_run_store.h"
#include "wait_until.h"

#include <QDirIterator>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Runs of the real `claude` with the permission bridge against the loopback mock in a stand-in for
// the application (streaming_run_host), which saves the run's record as the window does: what a
// killed application leaves behind, and what a run leaves in the data folder.

class RunHostLive : public AgentCliTest
{
protected:
    RunHostLive()
        : AgentCliTest(AgentCli::Claude, MockServer::Api::Anthropic)
    { }
};

// The application killed outright mid-answer (a crash, the out-of-memory killer): nothing of the
// run's process group (the CLI, the bridge) outlives it, and the next start finds the run closed as
// interrupted with the answer it had streamed so far.
TEST_F(RunHostLive, NothingOfTheRunOutlivesAKilledAppAndTheRecordIsInterrupted)
{
    const QString partial = u"Here is the first half of the answer,"_s;
    // The answer streams, then the mock holds the message open: the run is mid-answer for good.
    const QJsonObject script{ { u"replies"_s,
        QJsonArray{ QJsonObject{
            { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, partial } } } },
            { u"hold_ms"_s, 240'000 } } } } };
    ASSERT_TRUE(startMock({ .scenario = u"script"_s, .script = script, .arguments = { u"--chunk"_s, u"8"_s } }));
    QProcessEnvironment environment = CliEnvironment::claude(m_folders, *m_mock);
    environment.insert(u"XDG_DATA_HOME"_s, qEnvironmentVariable("XDG_DATA_HOME"));

    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(STREAMING_RUN_HOST),
        { m_work, m_program, TestEnvironment::binaryDir() + u"/src/app/corvane"_s, u"answer me"_s });
    ASSERT_TRUE(app.waitForStarted());
    QByteArray output;
    QString session;
    ASSERT_TRUE(waitUntil(
        [&] {
            app.waitForReadyRead(20);
            output += app.readAllStandardOutput();
            const qsizetype last = output.lastIndexOf("saved ");
            if (last >= 0 && output.indexOf('\n', last) > 0)
                session = QString::fromUtf8(output.mid(last + 6, output.indexOf('\n', last) - last - 6));
            return output.count("saved ") >= 2;
        },
        90s))
        << output.constData() << app.readAllStandardError().constData();

    pid_t cli = 0;
    const QHash<pid_t, QByteArray> children = childProcessesOf(static_cast<pid_t>(app.processId()));
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        if (it.value().contains("claude"))
            cli = it.key();
    }
    ASSERT_GT(cli, 0) << "the run's claude is a child of the app";
    const QList<pid_t> group = livingGroupMembers(cli);
    ASSERT_FALSE(group.isEmpty());

    ::kill(static_cast<pid_t>(app.processId()), SIGKILL);
    app.waitForFinished();
    EXPECT_TRUE(waitUntil([cli] { return livingGroupMembers(cli).isEmpty(); }, 1s))
        << "left alive of the run's group: " << livingGroupMembers(cli).size();

    // The next start.
    AgentRunStore store;
    const QList<AgentRunRecord> records = store.loadRuns(session).result();
    ASSERT_EQ(records.size(), 1) << session.toStdString();
    EXPECT_EQ(records.first().status, AgentRunStatus::Failed);
    EXPECT_TRUE(partial.startsWith(records.first().finalSummary) && !records.first().finalSummary.isEmpty())
        << records.first().finalSummary.toStdString();
    EXPECT_EQ(records.first().logEntries.last().text, AgentRunStore::interruptedRunMessage());
}

// Everything a run with an attachment leaves under the data folder (the folder itself, the run
// records, the attachment's copy) is the user's alone, whatever the attached file allowed.
TEST_F(RunHostLive, ARunWithAnAttachmentLeavesNothingOthersCanRead)
{
    ASSERT_TRUE(startMock({ .arguments = { u"--text"_s, u"Read it."_s } }));
    QProcessEnvironment environment = CliEnvironment::claude(m_folders, *m_mock);
    environment.insert(u"XDG_DATA_HOME"_s, qEnvironmentVariable("XDG_DATA_HOME"));
    const QString attachment = TestEnvironment::writeFile(m_work + u"/notes.md"_s, "# Notes\n");
    ASSERT_TRUE(QFile::setPermissions(attachment, QFileDevice::Permissions(0x6644)));

    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(STREAMING_RUN_HOST),
        { m_work, m_program, TestEnvironment::binaryDir() + u"/src/app/corvane"_s, u"summarise the notes"_s,
            attachment });
    ASSERT_TRUE(app.waitForFinished(120'000));
    ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();

    const QString data = AppPaths::dataDirectory();
    QStringList entries{ data };
    QDirIterator it(
        data, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    EXPECT_TRUE(entries.contains(data + u"/agent-runs"_s)) << entries.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(entries.cbegin(), entries.cend(),
        [](const QString &entry) { return entry.endsWith(u"/notes.md"_s) && entry.contains(u"/Attachments/"_s); }));
    for (const QString &entry : std::as_const(entries)) {
        struct stat status {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(entry).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 077, 0u) << entry.toStdString() << " is " << std::oct << (status.st_mode & 0777);
    }
}
