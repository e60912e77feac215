// Files in the history folders that are not what their names say, or that no one can read.

#include "storage/detail/transcript_line_reader.h"
#include "storage/thread_listing.h"
#include "storage/thread_message_loader.h"
#include "storage/thread_summary_cache.h"
#include "storage_test_support.h"
#include "test_environment.h"
#include "transcript_fixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;
using namespace TranscriptFixtures;

namespace {

QString projectFolder()
{
    return TestEnvironment::scratchHome() + u"/.claude/projects/-w"_s;
}

QByteArray session(const QString &sessionId, const QString &text = u"hello"_s)
{
    QJsonObject user = claudeUser(text, u"2026-01-31T09:00:00Z"_s, sessionId);
    user.insert("cwd"_L1, u"/w"_s);
    return lines(user, claudeText(u"hi"_s, u"end_turn"_s, u"2026-01-31T09:00:01Z"_s, sessionId));
}

QStringList listedIDs()
{
    QStringList ids;
    for (const ClaudeThreadFolder &folder : loadThreadSummaries()) {
        for (const ClaudeThreadSummary &thread : folder.threads)
            ids.append(thread.id);
    }
    ids.sort();
    return ids;
}

// While it lives, the calling thread obeys file permissions even as root: the capabilities that
// override them leave the thread's effective set (the permitted set keeps them for the way back).
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced()
    {
        if (geteuid() != 0)
            return;
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_active = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_active)
            return;
        __user_cap_data_struct reduced[2] = { m_saved[0], m_saved[1] };
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~FilePermissionsEnforced()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

} // namespace

TEST(HostileFiles, FifosAndDevicesUnderTranscriptNamesArePassedOver)
{
    TestEnvironment::writeFile(projectFolder() + u"/S1.jsonl"_s, session(u"S1"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(projectFolder() + u"/F.jsonl"_s).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, projectFolder() + u"/Z.jsonl"_s));
    TestEnvironment::writeFile(projectFolder() + u"/S1/subagents/agent-a.jsonl"_s, session(u"S1"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(projectFolder() + u"/S1/subagents/agent-a.meta.json"_s).constData(), 0600), 0);
    const QString codex = TestEnvironment::scratchHome() + u"/.codex/sessions/2026/01/31"_s;
    QDir().mkpath(codex);
    ASSERT_EQ(::mkfifo(QFile::encodeName(codex + u"/rollout-F.jsonl"_s).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, codex + u"/rollout-Z.jsonl"_s));

    EXPECT_EQ(listedIDs(), (QStringList{ u"S1"_s, u"S1::subagent::a"_s }));

    for (const QString &name : { u"F.jsonl"_s, u"Z.jsonl"_s }) {
        ClaudeThreadSummary thread;
        thread.id = thread.sessionID = u"S"_s;
        thread.transcriptPath = projectFolder() + u'/' + name;
        EXPECT_TRUE(loadThreadMessages(thread, ThreadMessageLoadOptions::complete()).messages.isEmpty());
        thread.transcriptPath = codex + u"/rollout-"_s + name;
        thread.provider = AIProvider::Codex;
        EXPECT_TRUE(loadThreadMessages(thread, ThreadMessageLoadOptions::complete()).messages.isEmpty());
    }
}

TEST(HostileFiles, ATranscriptThatCouldNotBeOpenedIsTriedAgain)
{
    const QString path = TestEnvironment::writeFile(projectFolder() + u"/S1.jsonl"_s, session(u"S1"_s));
    TestEnvironment::writeFile(projectFolder() + u"/S2.jsonl"_s, session(u"S2"_s));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    {
        const FilePermissionsEnforced enforced;
        EXPECT_EQ(listedIDs(), QStringList{ u"S2"_s });
    }
    EXPECT_FALSE(readThreadSummaryCache().contains(path)) << "only what was read is remembered";

    // Readable again with the same size and time: listed at once.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(listedIDs(), (QStringList{ u"S1"_s, u"S2"_s }));
}

TEST(HostileFiles, OverlongLinesAreSkippedByTheListingAndTheLoader)
{
    // One user message bigger than the line limit between two ordinary ones.
    const QString path = TestEnvironment::writeFile(
        projectFolder() + u"/S1.jsonl"_s, lines(claudeUser(u"first words here"_s, u"2026-01-31T09:00:00Z"_s)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(R"({"type":"user","timestamp":"2026-01-31T09:00:00Z","message":{"role":"user","content":")");
    const QByteArray block(1024 * 1024, 'x');
    for (qsizetype written = 0; written <= TranscriptLineReader::defaultLineLengthLimit; written += block.size())
        file.write(block);
    file.write("\"}}\n" + lines(claudeText(u"hi"_s, u"end_turn"_s, u"2026-01-31T09:00:01Z"_s)));
    file.close();

    const QList<ClaudeThreadFolder> folders = loadThreadSummaries();
    ASSERT_EQ(folders.size(), 1);
    ASSERT_EQ(folders[0].threads.size(), 1);
    EXPECT_EQ(folders[0].threads[0].messageCount, 2);
    EXPECT_EQ(folders[0].threads[0].title, u"first words here"_s);

    ClaudeThreadSummary thread = folders[0].threads[0];
    EXPECT_EQ(thread.transcriptPath, path);
    EXPECT_EQ(loadThreadMessages(thread, ThreadMessageLoadOptions::complete()).messages.size(), 2);
}
