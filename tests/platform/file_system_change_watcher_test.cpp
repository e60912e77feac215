#include "platform/file_system_change_watcher.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock::time_point;

namespace {

constexpr auto debounce = 120ms;

// The times at which a watcher called its owner.
class CallLog
{
public:
    std::function<void()> handler()
    {
        return [this] {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(std::chrono::steady_clock::now());
        };
    }
    int count()
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_calls.size());
    }
    SteadyTime last()
    {
        std::lock_guard lock(m_mutex);
        return m_calls.back();
    }
    // Waits for `n` calls in all and for the watcher to hold no further call: then no change made
    // so far calls again.
    bool settlesAt(FileSystemChangeWatcher &watcher, int n)
    {
        if (!waitUntil([&] { return count() >= n && !watcher.watches().callPending; }, 5s))
            return false;
        return count() == n;
    }

private:
    std::mutex m_mutex;
    std::vector<SteadyTime> m_calls;
};

void append(const QString &path, const QByteArray &line)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(line + '\n');
}

std::pair<dev_t, ino_t> identity(const QString &path)
{
    struct stat status {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return { status.st_dev, status.st_ino };
}

int openDescriptorCount()
{
    return static_cast<int>(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

QString transcriptPath()
{
    return TestEnvironment::scratchHome() + u"/session.jsonl"_s;
}

} // namespace

// Ten writes 10 ms apart: one call, one debounce interval after the last write.
TEST(FileSystemChangeWatcher, ABurstOfWritesGivesOneCallAfterTheQuietInterval)
{
    const QString path = transcriptPath();
    append(path, "{}");
    CallLog log;
    FileSystemChangeWatcher watcher(path, debounce, log.handler());
    watcher.start();

    SteadyTime lastWrite;
    for (int i = 0; i < 10; ++i) {
        lastWrite = std::chrono::steady_clock::now(); // the event comes after this
        append(path, "{\"n\":" + QByteArray::number(i) + '}');
        std::this_thread::sleep_for(10ms); // the burst's spacing, shorter than the quiet interval
    }

    ASSERT_TRUE(log.settlesAt(watcher, 1)) << log.count() << " calls";
    EXPECT_GE(log.last() - lastWrite, debounce);
}

// The file comes and goes: created after the start, deleted, re-created, replaced by a rename
// (while another process still holds the old file open, so the old one is not deleted) and renamed
// away. Every step is reported, and writes to whatever file stands at the path keep reporting.
TEST(FileSystemChangeWatcher, FollowsThePathAcrossCreateDeleteAndReplace)
{
    const QString path = transcriptPath();
    CallLog log;
    FileSystemChangeWatcher watcher(path, debounce, log.handler());
    watcher.start();
    EXPECT_FALSE(watcher.watches().file);
    EXPECT_TRUE(watcher.watches().folder);

    append(path, "created");
    ASSERT_TRUE(log.settlesAt(watcher, 1));
    EXPECT_EQ(watcher.watches().fileIdentity, identity(path));
    append(path, "written");
    ASSERT_TRUE(log.settlesAt(watcher, 2));

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(log.settlesAt(watcher, 3));
    EXPECT_FALSE(watcher.watches().file);
    append(path, "re-created");
    ASSERT_TRUE(log.settlesAt(watcher, 4));
    append(path, "written again");
    ASSERT_TRUE(log.settlesAt(watcher, 5));

    const int heldOpen = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(heldOpen, 0);
    const QString replacement = TestEnvironment::scratchHome() + u"/session.jsonl.tmp"_s;
    append(replacement, "replacement");
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
    ASSERT_TRUE(log.settlesAt(watcher, 6));
    EXPECT_EQ(watcher.watches().fileIdentity, identity(path));
    append(path, "written to the replacement");
    ASSERT_TRUE(log.settlesAt(watcher, 7));
    ::close(heldOpen);

    const QString movedAway = TestEnvironment::scratchHome() + u"/moved.jsonl"_s;
    ASSERT_TRUE(QFile::rename(path, movedAway));
    ASSERT_TRUE(log.settlesAt(watcher, 8));
    EXPECT_FALSE(watcher.watches().file);
    append(movedAway, "no longer at the path");
    append(path, "back");
    ASSERT_TRUE(log.settlesAt(watcher, 9));
}

TEST(FileSystemChangeWatcher, StartAndStopAreIdempotentAndNothingArrivesAfterStop)
{
    const QString path = transcriptPath();
    append(path, "{}");
    CallLog log;
    FileSystemChangeWatcher watcher(path, debounce, log.handler());
    watcher.stop(); // before any start
    watcher.start();
    const auto first = watcher.watches();
    watcher.start();
    EXPECT_EQ(watcher.watches().fileIdentity, first.fileIdentity);

    // An event inside the last debounce interval before the stop is dropped.
    append(path, "just before the stop");
    ASSERT_TRUE(watcher.watches().callPending);
    watcher.stop();
    watcher.stop();
    EXPECT_FALSE(watcher.watches().file);
    EXPECT_FALSE(watcher.watches().folder);
    append(path, "while stopped");
    EXPECT_FALSE(watcher.watches().callPending) << "the stop dropped the call and nothing is read";
    EXPECT_EQ(log.count(), 0);

    watcher.start();
    append(path, "watched again");
    EXPECT_TRUE(log.settlesAt(watcher, 1));
}

TEST(FileSystemChangeWatcher, AHandlerMayStopItsOwnWatcher)
{
    const QString path = transcriptPath();
    append(path, "{}");
    std::atomic<int> calls = 0;
    std::unique_ptr<FileSystemChangeWatcher> watcher;
    watcher = std::make_unique<FileSystemChangeWatcher>(path, 20ms, [&] {
        ++calls;
        watcher->stop();
    });
    watcher->start();
    append(path, "one");
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }, 5s));
    append(path, "two");
    EXPECT_FALSE(watcher->watches().callPending);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(watcher->watches().file);
}

// A missing folder leaves the watcher silent; destroying a started watcher closes what it opened.
TEST(FileSystemChangeWatcher, MissingFolderIsSilentAndDestructionClosesEverything)
{
    const int before = openDescriptorCount();
    {
        CallLog log;
        FileSystemChangeWatcher watcher(
            TestEnvironment::scratchHome() + u"/no such folder/session.jsonl"_s, debounce, log.handler());
        watcher.start();
        EXPECT_FALSE(watcher.watches().folder);
        EXPECT_FALSE(watcher.watches().file);
        ASSERT_TRUE(QDir(TestEnvironment::scratchHome()).mkdir(u"no such folder"_s));
        append(watcher.path(), "{}");
        EXPECT_FALSE(watcher.watches().callPending);
        EXPECT_EQ(log.count(), 0);
    }
    {
        const QString path = transcriptPath();
        append(path, "{}");
        CallLog log;
        FileSystemChangeWatcher watcher(path, debounce, log.handler());
        watcher.start();
        EXPECT_GT(openDescriptorCount(), before);
        append(path, "pending when destroyed");
    }
    EXPECT_EQ(openDescriptorCount(), before);
}
