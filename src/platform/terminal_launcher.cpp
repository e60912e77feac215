#include "platform/terminal_launcher.h"

#include "model/logging_category.h"
#include "platform/detached_process.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

CORVANE_LOGGING_CATEGORY(lcCorvaneTerminal, "CorvaneTerminal", "CORVANE_PLATFORM_DEBUG")

using TerminalLauncher::CommandStyle;

// The common emulators after $TERMINAL and x-terminal-emulator, desktop terminals first. Emulators
// whose only way to run a command is one string for a shell (tilix, lxterminal) are left out.
constexpr std::pair<QLatin1StringView, CommandStyle> knownEmulators[] = {
    { "gnome-terminal"_L1, CommandStyle::DoubleDash },
    { "konsole"_L1, CommandStyle::DashE },
    { "xfce4-terminal"_L1, CommandStyle::DashX },
    { "mate-terminal"_L1, CommandStyle::DashX },
    { "terminator"_L1, CommandStyle::DashX },
    { "kitty"_L1, CommandStyle::Bare },
    { "alacritty"_L1, CommandStyle::DashE },
    { "wezterm"_L1, CommandStyle::WeztermStart },
    { "foot"_L1, CommandStyle::Bare },
    { "urxvt"_L1, CommandStyle::DashE },
    { "xterm"_L1, CommandStyle::DashE },
};

} // namespace

namespace TerminalLauncher {

CommandStyle commandStyle(const QString &program)
{
    const QString name = QFileInfo(program).fileName();
    for (const auto &[known, style] : knownEmulators) {
        if (name == known)
            return style;
    }
    return CommandStyle::DashE;
}

QStringList terminalArguments(CommandStyle style, const QStringList &command)
{
    switch (style) {
    case CommandStyle::DashE:
        return QStringList{ u"-e"_s } + command;
    case CommandStyle::DoubleDash:
        return QStringList{ u"--"_s } + command;
    case CommandStyle::DashX:
        return QStringList{ u"-x"_s } + command;
    case CommandStyle::Bare:
        return command;
    case CommandStyle::WeztermStart:
        return QStringList{ u"start"_s, u"--"_s } + command;
    }
    return command;
}

QList<TerminalEmulator> availableEmulators(const QProcessEnvironment &environment)
{
    const QStringList path = environment.value(u"PATH"_s).split(u':', Qt::SkipEmptyParts);
    QList<TerminalEmulator> emulators;
    const auto consider = [&](const QString &name, CommandStyle style) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            return;
        const QString program = trimmed.contains(u'/') ? (QFileInfo(trimmed).isExecutable() ? trimmed : QString())
                                                       : QStandardPaths::findExecutable(trimmed, path);
        if (program.isEmpty())
            return;
        const TerminalEmulator emulator{ program, style };
        if (!emulators.contains(emulator))
            emulators.append(emulator);
    };

    // $TERMINAL names a program; its arguments, if a user put any there, are not ours to split.
    const QString preferred = environment.value(u"TERMINAL"_s);
    consider(preferred, commandStyle(preferred.trimmed()));
    consider(u"x-terminal-emulator"_s, CommandStyle::DashE);
    for (const auto &[name, style] : knownEmulators)
        consider(name, style);
    return emulators;
}

QString userMessage(TerminalLaunchError error)
{
    switch (error) {
    case TerminalLaunchError::NoTerminal:
        return u"No terminal emulator was found. Set TERMINAL to the one you use."_s;
    case TerminalLaunchError::CannotStart:
        return u"The terminal emulator could not be started."_s;
    }
    return {};
}

QStringList loginSessionCommand(
    const QString &banner, const std::optional<std::pair<QString, QString>> &variable, const QStringList &command)
{
    // The window stays open after the login ends, so the user can read how it went.
    static const QString script = uR"(clear 2>/dev/null
printf '%s\n' "$1"
if [ -n "$2" ]; then export "$2=$3"; fi
shift 3
"$@"
status=$?
printf '\n%s' 'Press Enter to close this window.'
read -r _
exit $status)"_s;
    return QStringList{ u"/bin/sh"_s, u"-c"_s, script, u"corvane-login"_s, banner,
        variable ? variable->first : QString(), variable ? variable->second : QString() }
    + command;
}

std::expected<void, TerminalLaunchError> openInTerminal(
    const QStringList &command, const QProcessEnvironment &environment, const QString &workingDirectory)
{
    const QList<TerminalEmulator> emulators = availableEmulators(environment);
    if (emulators.isEmpty()) {
        qCWarning(lcCorvaneTerminal) << "no terminal emulator on PATH";
        return std::unexpected(TerminalLaunchError::NoTerminal);
    }
    // Only the first: a second emulator after one that started but failed would open two windows.
    const TerminalEmulator &emulator = emulators.first();
    const std::expected<qint64, ChildProcessError> started = DetachedProcess::start(
        { emulator.program, terminalArguments(emulator.style, command), environment, workingDirectory });
    if (!started) {
        qCWarning(lcCorvaneTerminal) << "cannot start" << emulator.program << userMessage(started.error());
        return std::unexpected(TerminalLaunchError::CannotStart);
    }
    const qint64 pid = *started;
    qCInfo(lcCorvaneTerminal) << "opened" << emulator.program << "as" << pid;
    return {};
}

} // namespace TerminalLauncher
