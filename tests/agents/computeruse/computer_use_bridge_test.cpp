#include "agents/computeruse/computer_use_bridge.h"
#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QString runtimeFolder()
{
    return TestEnvironment::scratchHome() + u"/.corvane/computer-use/runtime"_s;
}

QString scriptPath()
{
    return runtimeFolder() + u"/corvane_computer_use_mcp.py"_s;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct stat statOf(const QString &path)
{
    struct stat info {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

} // namespace

TEST(ComputerUseRuntime, CleanHomeGetsTheTemplateWithItsVersionAsAnExecutableScript)
{
    ASSERT_FALSE(QFileInfo::exists(runtimeFolder()));
    const auto installed = ComputerUseBridge::installServerScript();
    ASSERT_TRUE(installed);
    EXPECT_EQ(*installed, scriptPath());
    EXPECT_EQ(statOf(scriptPath()).st_mode & 07777, 0755u);

    // The file is the template of the source tree with the version filled in, nothing else changed.
    QByteArray expected
        = contents(TestEnvironment::sourceDir() + u"/resources/computeruse/corvane_computer_use_mcp.py"_s);
    ASSERT_TRUE(expected.contains("__SERVER_VERSION__"));
    expected.replace("__SERVER_VERSION__", "0.4.4");
    const QByteArray written = contents(scriptPath());
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(written.contains("__SERVER_VERSION__"));
    EXPECT_EQ(written, ComputerUseBridge::serverScript());
}

TEST(ComputerUseRuntime, AScriptThatDiffersInAnyByteIsRestored)
{
    const QByteArray script = ComputerUseBridge::serverScript();
    QByteArray edited = script;
    edited[edited.size() / 2] = edited[edited.size() / 2] == 'x' ? 'y' : 'x';
    for (const QByteArray &onDisk : { QByteArray("print('edited by hand')\n"), script.left(script.size() - 1), edited,
             script + '\n', QByteArray() }) {
        TestEnvironment::writeFile(scriptPath(), onDisk);
        QFile::setPermissions(scriptPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(ComputerUseBridge::installServerScript());
        EXPECT_EQ(contents(scriptPath()), script) << "was " << onDisk.size() << " bytes";
        EXPECT_EQ(statOf(scriptPath()).st_mode & 07777, 0755u);
    }
}

TEST(ComputerUseRuntime, ARightScriptWithoutExecuteBitsIsOnlyMadeExecutable)
{
    TestEnvironment::writeFile(scriptPath(), ComputerUseBridge::serverScript());
    ASSERT_TRUE(QFile::setPermissions(scriptPath(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const struct stat before = statOf(scriptPath());
    ASSERT_EQ(before.st_mode & 07777, 0644u);

    ASSERT_TRUE(ComputerUseBridge::installServerScript());
    const struct stat after = statOf(scriptPath());
    EXPECT_EQ(after.st_mode & 07777, 0755u);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a save replaces the file; this one must not be written";
    EXPECT_EQ(contents(scriptPath()), ComputerUseBridge::serverScript());
}

TEST(ComputerUseRuntime, AFolderThatCannotBeMadeGivesNoScriptAndNoLaunch)
{
    // A file where the runtime folder's parent should be.
    TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.corvane/computer-use"_s, "not a folder");
    EXPECT_FALSE(ComputerUseBridge::installServerScript());
    EXPECT_FALSE(ComputerUseBridge::serverLaunch());
}

TEST(ComputerUseRuntime, TheLaunchRunsTheInstalledScriptWithPythonAndNamesOurExecutableAsItsHelper)
{
    const auto launch = ComputerUseBridge::serverLaunch();
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->args, QStringList{ scriptPath() });
    EXPECT_EQ(launch->cwd, runtimeFolder());
    EXPECT_EQ(
        launch->env, (QHash<QString, QString>{ { u"CORVANE_COMPUTER_USE_HELPER_EXE"_s, *AppPaths::ownExecutable() } }));
    EXPECT_TRUE(QFileInfo(launch->command).isExecutable()) << launch->command.toStdString();
    EXPECT_EQ(QFileInfo(launch->command).fileName(), u"python3"_s);

    // The installed script answers as the server of this version.
    QProcess server;
    server.setWorkingDirectory(*launch->cwd);
    server.start(launch->command, launch->args);
    ASSERT_TRUE(server.waitForStarted());
    server.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"
                 "\n");
    server.closeWriteChannel();
    ASSERT_TRUE(server.waitForFinished(30'000));
    const QByteArray firstLine = server.readAllStandardOutput().split('\n').value(0);
    const QJsonObject info
        = QJsonDocument::fromJson(firstLine).object().value("result"_L1).toObject().value("serverInfo"_L1).toObject();
    EXPECT_EQ(info.value("name"_L1).toString(), u"corvane-local-computer-use"_s) << firstLine.toStdString();
    EXPECT_EQ(info.value("version"_L1).toString(), u"0.4.4"_s);
}

TEST(ComputerUseRuntime, ComputerUseIsOffUntilTheUserTurnsItOn)
{
    EXPECT_FALSE(ComputerUseBridge::isEnabled());
    QSettings(u"qel"_s, u"Corvane"_s).setValue(Preferences::computerUseEnabled.key, true);
    EXPECT_TRUE(ComputerUseBridge::isEnabled());
}

// The permission checks run the installed script in its permission modes, with a helper that
// answers as the scenario says and logs its arguments.
TEST(ComputerUsePermissions, TheScriptsReportBecomesTheStatus)
{
    ASSERT_TRUE(ComputerUseBridge::installServerScript());
    const QString scenario = TestEnvironment::scratchHome() + u"/scenario.json"_s;
    const QString log = TestEnvironment::scratchHome() + u"/helper.log"_s;
    auto launch = ComputerUseBridge::serverLaunch();
    ASSERT_TRUE(launch);
    launch->env = { { u"CORVANE_COMPUTER_USE_HELPER_EXE"_s, QStringLiteral(CORVANE_FAKE_HELPER) },
        { u"FAKE_HELPER_SCENARIO"_s, scenario }, { u"FAKE_HELPER_LOG"_s, log } };

    struct Case {
        const char *name;
        QByteArray answer;
        std::optional<ComputerUseBridge::PermissionStatus> status;
        bool prompted;
    };
    const QList<Case> cases{
        { "BothGranted", R"({"out": {"ok": true, "accessibility": true, "screen_recording": true}})",
            ComputerUseBridge::PermissionStatus{ true, true }, true },
        { "NoDisplay", R"({"out": {"ok": false, "accessibility": true, "screen_recording": false}})",
            ComputerUseBridge::PermissionStatus{ true, false }, true },
        { "HelperFailed", R"({"out": "", "exit": 1})", ComputerUseBridge::PermissionStatus{ false, false }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::writeFile(scenario, "{\"ensure-access\": [" + c.answer + "]}");
        QFile::remove(log);
        QFile::remove(log + u".ensure-access.count"_s);
        EXPECT_EQ(ComputerUseBridge::permissionStatus(*launch, false), c.status);
        EXPECT_TRUE(contents(log).contains("\"--prompt=0\"")) << contents(log).toStdString();
        EXPECT_EQ(ComputerUseBridge::promptPermissions(*launch), c.prompted);
        EXPECT_TRUE(contents(log).contains("\"--prompt=1\"")) << "the prompt mode asks the helper to enable";
    }

    ComputerUseBridge::ServerLaunch missing = *launch;
    missing.command = TestEnvironment::scratchHome() + u"/no-such-python"_s;
    EXPECT_EQ(ComputerUseBridge::permissionStatus(missing, false), std::nullopt);
    EXPECT_FALSE(ComputerUseBridge::promptPermissions(missing));
}
