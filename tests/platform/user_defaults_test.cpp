#include "platform/user_defaults.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QSettings>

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
