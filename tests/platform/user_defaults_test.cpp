#include "platform/store_file_status.h"
#include "platform/user_defaults.h"
#include "qt_test_printers.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST(UserDefaults, DottedKeysKeepTheirNameAndBooleansReadBack)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::scratchHome() + u"/.config"_s);
    const QString key = u"tarnwick.notifications.enabled"_s;
    EXPECT_FALSE(UserDefaults::value(key));
    EXPECT_TRUE(UserDefaults::boolValue(key, true)) << "absent: the fallback";

    UserDefaults::setValue(key, false);
    EXPECT_FALSE(UserDefaults::boolValue(key, true)) << "a stored false survives the text form of the file";
    UserDefaults::setValue(key, u"maybe"_s);
    EXPECT_TRUE(UserDefaults::boolValue(key, true)) << "no boolean: the fallback";

    QSettings file(TestEnvironment::scratchHome() + u"/.config/qel/Corvane.conf"_s, QSettings::IniFormat);
    EXPECT_TRUE(file.childKeys().contains(key)) << file.allKeys().join(u", "_s).toStdString();
    UserDefaults::remove(key);
    EXPECT_FALSE(UserDefaults::value(key));
}

// A value already stored, of whatever kind, leaves the file as it is: it is not written again.
TEST(UserDefaults, AValueAlreadyStoredIsNotWrittenAgain)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::scratchHome() + u"/.config"_s);
    const QString path = TestEnvironment::scratchHome() + u"/.config/qel/Corvane.conf"_s;
    const auto inode = [&] {
        struct stat status {
        };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    const QList<QVariant> values{ true, 7, 0.75, u"plan"_s, QVariantList{ u"/a"_s, u"/b"_s }, QVariantList{ u"/a"_s },
        QVariantList{}, QVariantMap{ { u"k"_s, u"v"_s } } };
    for (const QVariant &value : values) {
        UserDefaults::setValue(u"tarnwick.test.value"_s, value);
        const ino_t written = inode();
        UserDefaults::setValue(u"tarnwick.test.value"_s, value);
        EXPECT_EQ(inode(), written) << value.typeName();
    }
}

// A settings file that cannot be parsed is copied aside before the first write replaces it with
// only what could be read; a file that parses is never copied.
TEST(UserDefaults, AnUnparsableFileIsKeptAsideBeforeItIsOverwritten)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::scratchHome() + u"/.config"_s);
    const QString folder = TestEnvironment::scratchHome() + u"/.config/qel"_s;
    const QByteArray damaged = "[General\nkept=1\n\x01\x02 half a line";
    TestEnvironment::writeFile(folder + u"/Corvane.conf"_s, damaged);

    UserDefaults::setValue(u"tarnwick.sound.enabled"_s, true);
    UserDefaults::setValue(u"tarnwick.sound.volume"_s, 3);

    const QStringList asides = QDir(folder).entryList({ u"Corvane.conf.corrupt-*"_s }, QDir::Files);
    ASSERT_EQ(asides.size(), 1) << asides.join(u", "_s).toStdString();
    QFile aside(folder + u'/' + asides.first());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    EXPECT_EQ(aside.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_TRUE(UserDefaults::boolValue(u"tarnwick.sound.enabled"_s, false));
}

// What cannot be read as a settings file at all (binary garbage gives QSettings neither settings nor
// an error) is copied aside before the first write, and the settings are the user's alone: the
// folder 0700, the file 0600, whatever the umask and whatever rights an earlier file had.
TEST(UserDefaults, BinaryGarbageIsKeptAsideAndTheFileIsPrivate)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::scratchHome() + u"/.config"_s);
    const QString folder = TestEnvironment::scratchHome() + u"/.config/qel"_s;
    const QString path = folder + u"/Corvane.conf"_s;
    // Lines of bytes that are no text (no "[", "=" or NUL, which QSettings would stumble on).
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(i % 64 == 63 ? '\n' : char(0x80 + (i * 7919 + 13) % 128));
    QDir(folder).removeRecursively();
    TestEnvironment::writeFile(path, garbage);
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions(0x6644)));

    UserDefaults::setValue(u"tarnwick.sound.volume"_s, 3);

    const QStringList asides = QDir(folder).entryList({ u"Corvane.conf.corrupt-*"_s }, QDir::Files);
    ASSERT_EQ(asides.size(), 1) << asides.join(u", "_s).toStdString();
    QFile aside(folder + u'/' + asides.first());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage);
    EXPECT_EQ(UserDefaults::value(u"tarnwick.sound.volume"_s).value_or(QVariant()).toInt(), 3);
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFileDevice::Permissions(0x0600)) << "the file";
    EXPECT_EQ(QFile::permissions(folder) & 0x0777, QFileDevice::Permissions(0x0700)) << "its folder";

    // A fresh file under the usual umask is private from its first write on.
    QDir(folder).removeRecursively();
    const mode_t umask = ::umask(022);
    UserDefaults::setValue(u"tarnwick.sound.enabled"_s, true);
    ::umask(umask);
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFileDevice::Permissions(0x0600));
    EXPECT_EQ(QFile::permissions(folder) & 0x0777, QFileDevice::Permissions(0x0700));
    EXPECT_TRUE(QDir(folder).entryList({ u"Corvane.conf.corrupt-*"_s }, QDir::Files).isEmpty())
        << "a file QSettings wrote is never copied aside";
}

// A file that could not be parsed keeps, once it is set aside, only its sound entries: sections and
// entries of bytes that are no text, lines of another format and values that are no finite number
// stay only in the copy.
TEST(UserDefaults, AFileSetAsideKeepsNoneOfItsJunk)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::scratchHome() + u"/.config"_s);
    const QString folder = TestEnvironment::scratchHome() + u"/.config/qel"_s;
    const QString path = folder + u"/Corvane.conf"_s;
    const QByteArray damaged = "[General]\n"
                               "tarnwick.sound.enabled=true\n"
                               "tarnwick.sound.volume=NaN\n"
                               "tarnwick.sound.pitch=-inf\n"
                               "a line of another format\n"
                               "tarnwick.title=caf\xc3\xa9 \xff\xfe\n"
                               "[\x89PNG\x1a\x02]\n"
                               "tarnwick.hidden=1\n"
                               "[sidebar]\n"
                               "width=280\n";
    TestEnvironment::writeFile(path, damaged);

    UserDefaults::setValue(u"tarnwick.notifications.enabled"_s, false);

    const QStringList asides = QDir(folder).entryList({ u"Corvane.conf.corrupt-*"_s }, QDir::Files);
    ASSERT_EQ(asides.size(), 1) << asides.join(u", "_s).toStdString();
    QFile aside(folder + u'/' + asides.first());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);

    const QSettings rewritten(path, QSettings::IniFormat);
    QStringList keys = rewritten.allKeys();
    keys.sort();
    EXPECT_EQ(
        keys, QStringList({ u"sidebar/width"_s, u"tarnwick.notifications.enabled"_s, u"tarnwick.sound.enabled"_s }));
    EXPECT_TRUE(UserDefaults::boolValue(u"tarnwick.sound.enabled"_s, false));
    EXPECT_FALSE(UserDefaults::value(u"tarnwick.sound.volume"_s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("NaN") || bytes.contains("PNG") || bytes.contains('\xff')) << bytes.constData();
    EXPECT_EQ(QDir(folder).entryList({ u"Corvane.conf.corrupt-*"_s }, QDir::Files).size(), 1)
        << "what was written since is read in whole";
}

// A setting that cannot reach the disk (a folder stands where the settings file goes) is told of
// with the system's reason, once for each key however often it is written (the first failure may
// be a write the user did not make); the first write that reaches the disk again says so.
TEST(UserDefaults, AWriteThatDoesNotReachTheDiskIsToldOfOnceForItsKey)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::scratchHome() + u"/.config"_s);
    const QString path = TestEnvironment::scratchHome() + u"/.config/qel/Corvane.conf"_s;
    ASSERT_TRUE(QDir().mkpath(path + u"/in-the-way"_s));
    QSignalSpy failed(&StoreFileStatus::instance(), &StoreFileStatus::saveFailed);
    QSignalSpy recovered(&StoreFileStatus::instance(), &StoreFileStatus::saveRecovered);

    UserDefaults::setValue(u"corvane.migrations.legacyDefaultsMerged"_s, true);
    UserDefaults::setValue(u"tarnwick.permissions.mode"_s, u"ask"_s);
    UserDefaults::setValue(u"tarnwick.permissions.mode"_s, u"plan"_s);
    UserDefaults::remove(u"tarnwick.sound.volume"_s);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 3; })) << failed.count();
    for (const QList<QVariant> &told : std::as_const(failed)) {
        EXPECT_EQ(told.at(0).toString(), path);
        EXPECT_EQ(told.at(1).toString(), u"Your settings could not be saved (Is a directory)."_s);
    }
    EXPECT_TRUE(StoreFileStatus::instance().failingPaths().contains(path));

    ASSERT_TRUE(QDir(path).removeRecursively());
    UserDefaults::setValue(u"tarnwick.sound.enabled"_s, true);
    ASSERT_TRUE(waitUntil([&] { return recovered.count() == 1; }));
    EXPECT_EQ(failed.count(), 3);
    EXPECT_FALSE(StoreFileStatus::instance().failingPaths().contains(path));
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(u"tarnwick.sound.enabled"_s).toString(), u"true"_s);
}
