#include "platform/store_file.h"
#include "platform/store_file_status.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat status {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A save is private whatever the umask, makes its missing folders private, and replaces the file
// whole; a name as long as the file system takes still saves. A scratch file, which is not synced,
// is saved the same way.
TEST(StoreFile, SavesPrivatelyAndWhole)
{
    using Writer = std::function<std::expected<void, StoreFileFailure>(const QString &, QByteArrayView)>;
    const Writer kept = [](const QString &path, QByteArrayView bytes) { return StoreFile::write(path, bytes); };
    for (const auto &[name, write] : { std::pair<const char *, Writer>{ "kept", kept },
             std::pair<const char *, Writer>{ "scratch", &StoreFile::writeScratch } }) {
        SCOPED_TRACE(name);
        const mode_t previous = ::umask(0);
        const QString top = TestEnvironment::scratchHome() + u"/new-"_s + QString::fromLatin1(name);
        const QString folder = top + u"/deeper"_s;
        const QString path = folder + u"/store.json"_s;
        ASSERT_TRUE(write(path, "first"));
        ASSERT_TRUE(write(path, "second, longer"));
        ::umask(previous);
        EXPECT_EQ(contentOf(path), "second, longer");
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(top), 0700u);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{ u"store.json"_s }) << "no temporary";

        const QString longest = folder + u'/' + QString(u'\u6587').repeated(85);
        ASSERT_TRUE(write(longest, "x"));
        EXPECT_EQ(contentOf(longest), "x");
    }
}

// A save that cannot be made leaves the old file and no temporary, and a file that keeps failing is
// told of once until it saves again.
TEST(StoreFile, AFailingFileIsToldOfOnceUntilItSavesAgain)
{
    QSignalSpy failed(&StoreFileStatus::instance(), &StoreFileStatus::saveFailed);
    QSignalSpy recovered(&StoreFileStatus::instance(), &StoreFileStatus::saveRecovered);
    const QString folder = TestEnvironment::scratchHome() + u"/locked"_s;
    const QString path = folder + u"/store.json"_s;
    ASSERT_TRUE(StoreFile::write(path, "good"));
    // Root may write anywhere: a file in place of the folder blocks the save for everybody.
    ASSERT_TRUE(QFile::rename(folder, folder + u".aside"_s));
    TestEnvironment::writeFile(folder, "in the way");

    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto written = StoreFile::write(path, "new");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().path, path);
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).toString(), path);
    EXPECT_TRUE(StoreFileStatus::instance().failingPaths().contains(path));

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QFile::rename(folder + u".aside"_s, folder));
    EXPECT_EQ(contentOf(path), "good");
    ASSERT_TRUE(StoreFile::write(path, "new"));
    QCoreApplication::processEvents();
    EXPECT_EQ(recovered.count(), 1);
    EXPECT_FALSE(StoreFileStatus::instance().failingPaths().contains(path));
}
