#include "test_environment.h"

#include "platform/serial_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QTemporaryDir> g_scratch;

} // namespace

namespace TestEnvironment {

QString scratchHome()
{
    return g_scratch ? g_scratch->path() : QString();
}

QString fixturePath(const QString &relativePath)
{
    return QDir(QStringLiteral(CORVANE_TEST_FIXTURES_DIR)).filePath(relativePath);
}

QByteArray readFixture(const QString &relativePath)
{
    QFile file(fixturePath(relativePath));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read fixture " << relativePath.toStdString();
        return {};
    }
    return file.readAll();
}

QString sourceDir()
{
    return QStringLiteral(CORVANE_SOURCE_DIR);
}

QString binaryDir()
{
    return QStringLiteral(CORVANE_BINARY_DIR);
}

QString writeFile(const QString &path, const QByteArray &content)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return info.absoluteFilePath();
    }
    file.write(content);
    return info.absoluteFilePath();
}

QByteArray privateBusConfiguration(const QString &socketFolder)
{
    // A D-Bus address spells every byte but [-0-9A-Za-z_/.\*] escaped, a space or a non-ASCII letter
    // of the folder's name too (which also leaves nothing to escape for XML).
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
        + socketFolder.toUtf8().toPercentEncoding("/\\*", "~")
        + "</listen>\n  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
}

// Installed by the test main: a fresh scratch home around every single test.
class ScratchHomeListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override
    {
        // Canonical path: macOS-style /private or symlinked temp folders must not make two
        // spellings of the same folder.
        g_scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/corvane-test-XXXXXX"_s);
        const QString home = QFileInfo(g_scratch->path()).canonicalFilePath();
        const auto folder = [&](const QString &name) {
            const QString path = home + u'/' + name;
            QDir().mkpath(path);
            return path.toLocal8Bit();
        };
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", folder(u".config"_s));
        qputenv("XDG_DATA_HOME", folder(u".local/share"_s));
        qputenv("XDG_CACHE_HOME", folder(u".cache"_s));
        qputenv("XDG_STATE_HOME", folder(u".local/state"_s));
        qputenv("CLAUDE_CONFIG_DIR", folder(u".claude"_s));
        qputenv("CODEX_HOME", folder(u".codex"_s));
        // QSettings works its folder out once per process; every test gets its own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + u"/.config"_s);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + u"/.config"_s);
    }

    // The saves a test left under way in the background are written before its home goes: none then
    // fails into a removed folder, or runs on into the next test or the process's end.
    void OnTestEnd(const testing::TestInfo &) override
    {
        SerialFileWriter::flushAll();
        g_scratch.reset();
    }
};

void installScratchHome()
{
    testing::UnitTest::GetInstance()->listeners().Append(new ScratchHomeListener);
}

} // namespace TestEnvironment
