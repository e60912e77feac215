#include "platform/terminal_launcher.h"
#include "test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TerminalLauncher::CommandStyle;

namespace {

QString writeProgram(const QString &path)
{
    const QString written = TestEnvironment::writeFile(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(written, QFile::permissions(written) | QFileDevice::ExeOwner);
    return written;
}

} // namespace

TEST(TerminalLauncher, EachEmulatorGetsTheCommandAsSeparateArguments)
{
    const QStringList command{ u"/opt/my tools/claude"_s, u"auth"_s, u"login"_s };
    const struct {
        const char *program;
        QStringList expected;
    } cases[] = {
        { "/usr/bin/xterm", QStringList{ u"-e"_s } + command },
        { "konsole", QStringList{ u"-e"_s } + command },
        { "/usr/bin/gnome-terminal", QStringList{ u"--"_s } + command },
        { "xfce4-terminal", QStringList{ u"-x"_s } + command },
        { "/usr/bin/kitty", command },
        { "wezterm", QStringList{ u"start"_s, u"--"_s } + command },
        { "/usr/local/bin/some-new-terminal", QStringList{ u"-e"_s } + command },
    };
    for (const auto &test : cases) {
        const QString program = QString::fromUtf8(test.program);
        EXPECT_EQ(TerminalLauncher::terminalArguments(TerminalLauncher::commandStyle(program), command), test.expected)
            << test.program;
    }
}

TEST(TerminalLauncher, PrefersTheUsersTerminalThenTheSystemDefault)
{
    const QString bin = TestEnvironment::scratchHome() + u"/bin"_s;
    const QString other = TestEnvironment::scratchHome() + u"/other"_s;
    for (const QString &name : { u"xterm"_s, u"gnome-terminal"_s, u"x-terminal-emulator"_s, u"my-term"_s })
        writeProgram(bin + u'/' + name);
    const QString absolute = writeProgram(other + u"/kitty"_s);
    TestEnvironment::writeFile(bin + u"/konsole"_s, "not executable");

    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, bin);
    environment.insert(u"TERMINAL"_s, u"my-term"_s);
    EXPECT_EQ(TerminalLauncher::availableEmulators(environment),
        (QList<TerminalLauncher::TerminalEmulator>{ { bin + u"/my-term"_s, CommandStyle::DashE },
            { bin + u"/x-terminal-emulator"_s, CommandStyle::DashE },
            { bin + u"/gnome-terminal"_s, CommandStyle::DoubleDash }, { bin + u"/xterm"_s, CommandStyle::DashE } }));

    environment.insert(u"TERMINAL"_s, absolute);
    EXPECT_EQ(TerminalLauncher::availableEmulators(environment).first(),
        (TerminalLauncher::TerminalEmulator{ absolute, CommandStyle::Bare }));

    environment.insert(u"PATH"_s, other + u"/missing"_s);
    environment.insert(u"TERMINAL"_s, u"my-term"_s);
    EXPECT_TRUE(TerminalLauncher::availableEmulators(environment).isEmpty());
    EXPECT_EQ(TerminalLauncher::openInTerminal({ u"true"_s }, environment, {}).error(),
        TerminalLauncher::TerminalLaunchError::NoTerminal);
}
