#include "peers_test_support.h"
#include "platform/app_paths.h"
#include "process_test_support.h"
#include "qt_test_printers.h"
#include "storage/agent_run_store.h"
#include "wait_until.h"

#include <QProcess>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The application killed outright in the middle of a run (a crash, the out-of-memory killer), with
// the real `claude` and the permission bridge against the loopback mock: nothing of the run's
// process group outlives it, and the next start finds the run closed as interrupted with the answer
// it had streamed so far.

namespace {

// The processes whose parent is `parent`, with their command lines.
QHash<pid_t, QByteArray> childrenOf(pid_t parent)
{
    QHash<pid_t, QByteArray> children;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        QFile stat(u"/proc/%1/stat"_s.arg(entry));
        if (!numeric || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        QFile commandLine(u"/proc/%1/cmdline"_s.arg(entry));
        if (fields.size() > 1 && fields[1].toInt() == parent && commandLine.open(QIODevice::ReadOnly))
            children.insert(pid, commandLine.readAll().replace('\0', ' '));
    }
    return children;
}

QList<pid_t> livingMembers(pid_t group)
{
    QList<pid_t> members;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (numeric && ::getpgid(pid) == group && processIsAlive(pid))
            members.append(pid);
    }
    return members;
}

} // namespace

class KilledRunLive : public AgentCliTest
{
protected:
    KilledRunLive()
        : AgentCliTest(AgentCli::Claude, MockServer::Api::Anthropic)
    { }
};

TEST_F(KilledRunLive, NothingOfTheRunOutlivesTheAppAndTheRecordIsInterrupted)
{
    const QString partial = u"Here is the first half of the answer,"_s;
    // The answer streams, then the mock holds the message open: the run is mid-answer for good.
    const QJsonObject script{ { u"replies"_s,
        QJsonArray{ QJsonObject{ { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, partial } } } },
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
    ASSERT_TRUE(waitUntil([&] {
        app.waitForReadyRead(20);
        output += app.readAllStandardOutput();
        const qsizetype last = output.lastIndexOf("saved ");
        if (last >= 0 && output.indexOf('\n', last) > 0)
            session = QString::fromUtf8(output.mid(last + 6, output.indexOf('\n', last) - last - 6));
        return output.count("saved ") >= 2;
    }, 90s)) << output.constData() << app.readAllStandardError().constData();

    pid_t cli = 0;
    const QHash<pid_t, QByteArray> children = childrenOf(static_cast<pid_t>(app.processId()));
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        if (it.value().contains("claude"))
            cli = it.key();
    }
    ASSERT_GT(cli, 0) << "the run's claude is a child of the app";
    const QList<pid_t> group = livingMembers(cli);
    ASSERT_FALSE(group.isEmpty());

    ::kill(static_cast<pid_t>(app.processId()), SIGKILL);
    app.waitForFinished();
    EXPECT_TRUE(waitUntil([cli] { return livingMembers(cli).isEmpty(); }, 1s))
        << "left alive of the run's group: " << livingMembers(cli).size();

    // The next start.
    AgentRunStore store;
    const QList<AgentRunRecord> records = store.loadRuns(session).result();
    ASSERT_EQ(records.size(), 1) << session.toStdString();
    EXPECT_EQ(records.first().status, AgentRunStatus::Failed);
    EXPECT_TRUE(partial.startsWith(records.first().finalSummary) && !records.first().finalSummary.isEmpty())
        << records.first().finalSummary.toStdString();
    EXPECT_EQ(records.first().logEntries.last().text, AgentRunStore::interruptedRunMessage());
}
