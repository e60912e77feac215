#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The user's answer to an approval: "Allow once", "Allow all (this session)" or "Deny" (also the
// answer to every approval still pending when a Codex run is stopped).
enum class AgentApprovalChoice { AllowOnce, AllowForSession, Deny };

// The Codex app-server asking for permission to run a command or to apply a file change. Held
// until the user answers; never saved.
struct AgentApprovalRequest {
    // The id of the server's JSON-RPC request, kept exactly as received so that the answer carries
    // the same id: the number 7 and the text "7" are different ids.
    struct RequestID {
        std::variant<qint64, QString> value;

        bool operator==(const RequestID &) const = default;

        // A JSON number (a fraction cut toward zero) or string; absent for null, arrays, objects
        // and numbers outside the 64-bit range.
        static std::optional<RequestID> fromJsonValue(const QJsonValue &value);
        // The id as it goes back into the answer.
        QJsonValue toJsonValue() const;
    };

    // Which family of request methods the request came through, and so which decision words the
    // server understands.
    enum class Vocabulary {
        CodexV2, // item/commandExecution/requestApproval, item/fileChange/requestApproval
        CodexLegacy, // execCommandApproval, applyPatchApproval
    };

    enum class Kind { Command, FileChange };

    RequestID id;
    Vocabulary vocabulary = Vocabulary::CodexV2;
    Kind kind = Kind::Command;
    QString summary; // one line: the command, or what the change touches
    std::optional<QString> reason; // the server's reason, trimmed; absent when blank
    std::optional<QString> detailJSON; // the request's details as JSON text
    // The item the request is about (the command or the file change), as the server names it;
    // absent when the request names none.
    std::optional<QString> itemID;
    QStringList availableDecisions; // in the server's order; empty when it listed none

    bool operator==(const AgentApprovalRequest &) const = default;

    // The decision word to send back for a choice: the first candidate of the choice that the
    // server offers, else the vocabulary's default. Never empty. A denial never ends the turn: it
    // is never "cancel" or "abort", even when the server offers only those.
    QString decisionValue(AgentApprovalChoice choice) const;
};

size_t qHash(const AgentApprovalRequest::RequestID &id, size_t seed = 0);
