#pragma once

#include <QByteArray>
#include <QHash>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>

namespace ComputerUseBridge {

// The user's consent to switching the session's accessibility bus on (every application then shows
// its tree, Preferences::computerUseAccessConsent): the helper enables the bus on a prompt only once
// this is set. Given by the permission panel's Enable.
void recordAccessConsent();

// How to start the local computer-use MCP server over standard input and output.
struct ServerLaunch {
    QString command; // the python3 interpreter
    QStringList args; // the server script
    std::optional<QString> cwd; // the runtime folder
    // CORVANE_COMPUTER_USE_HELPER_EXE: our own executable, which the server runs as its helper;
    // empty when it is not known.
    QHash<QString, QString> env;

    bool operator==(const ServerLaunch &) const = default;
};

// Whether the user has turned computer use on (off unless set).
bool isEnabled();

// ~/.corvane/computer-use/runtime
QString runtimeDirectory();

// The server script as this build writes it: the template with its version filled in. Built once.
const QByteArray &serverScript();

// Writes the server script into the runtime folder when the file there differs from serverScript()
// in any byte (a new version, a local edit, a truncated file) and makes it executable (0755) in
// every case. Gives the script's path, or none when the folder, the file or its mode cannot be made.
std::optional<QString> installServerScript();

// A python3 to run the script: the system's (/usr/bin, /usr/local/bin), else the first on PATH.
std::optional<QString> pythonExecutablePath();

// The launch of the server script, installed (or brought up to date) first; none when it cannot be
// installed or no python3 is found. Callable from any thread.
std::optional<ServerLaunch> serverLaunch();

// What the server script reports of this session: the accessibility bus is enabled (the
// application can read and operate other windows) and an X display's windows can be captured.
struct PermissionStatus {
    bool accessibility = false;
    bool screenCapture = false;

    bool operator==(const PermissionStatus &) const = default;
};

// Runs the server of `launch` in its "--check-permissions" mode, or "--prompt-permissions" when
// `prompt` (which enables the accessibility bus: only on the user's word), and reads its one line.
// None when it does not start or does not answer with a JSON object; a report of the script's own
// failure ({"ok": false, "error": ...}) gives both false. The launch's env goes over the process's
// own. Blocks until the script ends (its helper call is limited to 30 seconds): never on the GUI
// thread.
std::optional<PermissionStatus> permissionStatus(const ServerLaunch &launch, bool prompt);
// The same with the installed server; none without one.
std::optional<PermissionStatus> permissionStatus(bool prompt);

// Runs the server in its prompt mode for its side effect; true when it answered, with both granted
// (status 0) or not (status 2). Blocks as permissionStatus does.
bool promptPermissions(const ServerLaunch &launch);

} // namespace ComputerUseBridge
