#include "full_disk.h"
#include "platform/store_file_status.h"
#include "platform/user_defaults.h"
#include "qt_test_printers.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct FullDiskCase {
    const char *name;
    // A seam over the disk the test runs on; none: a small file system of the test's own (a tmpfs,
    // which needs root to mount), filled up but for one block.
    std::optional<FullDisk::Kind> seam;
};

class SettingsOnAFullDisk : public testing::TestWithParam<FullDiskCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_config));
        if (GetParam().seam)
            return;
        if (::mount(
                "tmpfs", QFile::encodeName(m_config).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700")
            != 0)
            GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno) << "); this case runs as root";
        m_mounted = true;
    }

    void TearDown() override
    {
        FullDisk::clear();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_config).constData(), MNT_DETACH);
    }

    // Leaves one block free on the settings' disk.
    void fill()
    {
        if (const auto seam = GetParam().seam) {
            FullDisk::fill(m_config, 4096, *seam);
            return;
        }
        const QByteArray filler = QFile::encodeName(m_config + u"/filler"_s);
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) == block.size()) { }
        struct stat status {
        };
        ASSERT_EQ(::fstat(fd, &status), 0);
        ASSERT_EQ(::ftruncate(fd, status.st_size - 4096), 0);
        ::close(fd);
    }

    void makeRoom()
    {
        FullDisk::clear();
        ::unlink(QFile::encodeName(m_config + u"/filler"_s).constData());
    }

    const QString m_config = TestEnvironment::scratchHome() + u"/.config"_s;
    bool m_mounted = false;
};

// A settings file of a few blocks, as a user's grows to (folders, accounts, many choices).
QByteArray settingsOfSomeBlocks()
{
    QByteArray bytes = "[General]\ntarnwick.permissions.mode=ask\ntarnwick.history.maxAgeDays=30\n";
    for (int i = 0; i < 200; ++i)
        bytes += "tarnwick.projects.folder" + QByteArray::number(i) + "=/home/dev/projects/some-project-"
            + QByteArray::number(i) + "\n";
    return bytes;
}

} // namespace

// With one block free on the settings' disk, a write of the settings leaves the file as it was and
// tells why, once for the setting; once there is room again the next write stores it.
TEST_P(SettingsOnAFullDisk, AWriteThatFindsTooLittleRoomKeepsTheFile)
{
    const QString &config = m_config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    const QString path = config + u"/qel/Corvane.conf"_s;
    const QByteArray before = settingsOfSomeBlocks();
    ASSERT_GT(before.size(), 4096);
    TestEnvironment::writeFile(path, before);
    QSignalSpy failed(&StoreFileStatus::instance(), &StoreFileStatus::saveFailed);

    ASSERT_NO_FATAL_FAILURE(fill());
    UserDefaults::setValue(u"tarnwick.permissions.mode"_s, u"auto"_s);
    UserDefaults::setValue(u"tarnwick.permissions.mode"_s, u"plan"_s);
    makeRoom();

    EXPECT_EQ(QFileInfo(path).size(), before.size());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before) << "the file keeps every setting";
    EXPECT_EQ(UserDefaults::value(u"tarnwick.permissions.mode"_s), QVariant(u"ask"_s));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; })) << failed.count();
    EXPECT_EQ(failed.at(0).at(0).toString(), path);
    EXPECT_EQ(failed.at(0).at(1).toString(), u"Your settings could not be saved (No space left on device)."_s);
    QStringList left = QDir(config + u"/qel"_s).entryList({ u"Corvane.conf?*"_s }, QDir::Files | QDir::Hidden);
    left.removeAll(u"Corvane.conf.lock"_s);
    EXPECT_EQ(left, QStringList()) << "no temporary is left";

    UserDefaults::setValue(u"tarnwick.permissions.mode"_s, u"plan"_s);
    EXPECT_EQ(UserDefaults::value(u"tarnwick.permissions.mode"_s), QVariant(u"plan"_s));
    EXPECT_EQ(
        UserDefaults::value(u"tarnwick.projects.folder199"_s), QVariant(u"/home/dev/projects/some-project-199"_s));
    EXPECT_EQ(failed.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsOnAFullDisk,
    testing::Values(FullDiskCase{ "SmallFileSystem", std::nullopt },
        FullDiskCase{ "ShortWrites", FullDisk::Kind::ShortWrites },
        FullDiskCase{ "LostWriteBack", FullDisk::Kind::LostWriteBack }),
    [](const testing::TestParamInfo<FullDiskCase> &info) { return std::string(info.param.name); });
