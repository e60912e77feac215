#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <utility>

// Opens the user's terminal emulator running one command, given as a program and its arguments.
// The command reaches the emulator as separate arguments, never as a line a shell would read.
namespace TerminalLauncher {

// How an emulator is told what to run.
enum class CommandStyle {
    DashE, // `-e program args...` (xterm, konsole, alacritty, x-terminal-emulator)
    DoubleDash, // `-- program args...` (gnome-terminal)
    DashX, // `-x program args...` (xfce4-terminal, mate-terminal, terminator: their -e takes one string)
    Bare, // `program args...` (kitty, foot)
    WeztermStart, // `start -- program args...`
};

struct TerminalEmulator {
    QString program; // absolute path
    CommandStyle style = CommandStyle::DashE;

    bool operator==(const TerminalEmulator &) const = default;
};

// The style of an emulator by its file name; an unknown name gets DashE, the convention Debian's
// x-terminal-emulator alternatives must follow.
CommandStyle commandStyle(const QString &program);

// The arguments that make `emulator` run `command` (its first element is the program).
QStringList terminalArguments(CommandStyle style, const QStringList &command);

// The emulators found in the PATH of `environment`, in order of preference: $TERMINAL, then
// x-terminal-emulator, then the common ones.
QList<TerminalEmulator> availableEmulators(const QProcessEnvironment &environment);

enum class TerminalLaunchError { NoTerminal, CannotStart };
QString userMessage(TerminalLaunchError error);

// Starts the first available emulator running `command` with `environment`, detached: the window
// lives on its own and this returns once the emulator has started.
std::expected<void, TerminalLaunchError> openInTerminal(
    const QStringList &command, const QProcessEnvironment &environment, const QString &workingDirectory);

// What a terminal runs for a CLI's interactive login: a fixed shell script that clears the screen,
// prints `banner`, exports `variable` (name, value) when one is given (an empty value too), runs
// `command`, and keeps the window open until Enter. Banner, value and command reach the script as
// its own arguments, so none of them ever becomes shell text.
QStringList loginSessionCommand(
    const QString &banner, const std::optional<std::pair<QString, QString>> &variable, const QStringList &command);

} // namespace TerminalLauncher
