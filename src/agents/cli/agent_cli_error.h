#pragma once

#include <QString>

// The agents' command-line programs.
enum class AgentCLI { Claude, Codex };

// The failure of a command or run of an agent's CLI, with the sentence shown to the user.
struct AgentCLIError {
    enum class Kind {
        NotLoggedIn, // detail: what the CLI said about the sign-in
        CommandFailed, // detail: the message; empty gives a generic sentence
        BinaryNotFound,
    };
    AgentCLI cli = AgentCLI::Claude;
    Kind kind = Kind::CommandFailed;
    QString detail;

    static AgentCLIError notLoggedIn(AgentCLI cli, const QString &detail) { return { cli, Kind::NotLoggedIn, detail }; }
    static AgentCLIError commandFailed(AgentCLI cli, const QString &message)
    {
        return { cli, Kind::CommandFailed, message };
    }
    static AgentCLIError binaryNotFound(AgentCLI cli) { return { cli, Kind::BinaryNotFound, {} }; }

    bool operator==(const AgentCLIError &) const = default;
};

// One sentence per case and CLI: how to sign in (then the detail), the detail of a failed command
// (a generic sentence without one), where the CLI is expected.
QString userMessage(const AgentCLIError &error);
