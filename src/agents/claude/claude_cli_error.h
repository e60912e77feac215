#pragma once

#include <QString>

namespace ClaudeCLIService {

// The failure of a Claude command, with the sentence shown to the user.
struct ErrorType {
    enum class Kind {
        NotLoggedIn, // detail: what the CLI said about the sign-in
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

} // namespace ClaudeCLIService
