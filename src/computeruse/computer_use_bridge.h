#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace ComputerUseBridge {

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

// ~/.corvane/computer-use/runtime
QString runtimeDirectory();

// The python3 interpreter the server runs on, when one is found.
std::optional<QString> python3Interpreter();

// The launch of the server script installed in the runtime folder, or none when the script is not
// there or no python3 is found. Never fails otherwise; callable from any thread.
std::optional<ServerLaunch> serverLaunch();

} // namespace ComputerUseBridge
