#pragma once

#include <QString>

namespace CodexCLIService {

// The failure of a Codex command or run, with the sentence shown to the user.
struct ErrorType {
    enum class Kind {
        NotLoggedIn, // detail: what went wrong with the sign-in
        CommandFailed, // detail: the message; empty gives a generic sentence
        BinaryNotFound,
    };
    Kind kind = Kind::CommandFailed;
    QString detail;

    static ErrorType notLoggedIn(const QString &detail) { return { Kind::NotLoggedIn, detail }; }
    static ErrorType commandFailed(const QString &message) { return { Kind::CommandFailed, message }; }
    static ErrorType binaryNotFound() { return { Kind::BinaryNotFound, {} }; }

    bool operator==(const ErrorType &) const = default;
};

QString userMessage(const ErrorType &error);

} // namespace CodexCLIService
