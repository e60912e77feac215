#pragma once

#include <QString>

#include <variant>

// Sign-in state of the Claude CLI as the window's start-up gate shows it.
namespace ClaudeAuth {

// Signed out; the message says why.
struct Unauthenticated {
    QString message;
    bool operator==(const Unauthenticated &) const = default;
};

// No `claude` executable was found; the message says where it was looked for.
struct BinaryMissing {
    QString message;
    bool operator==(const BinaryMissing &) const = default;
};

struct Checking {
    bool operator==(const Checking &) const = default;
};

struct Authenticated {
    bool operator==(const Authenticated &) const = default;
};

} // namespace ClaudeAuth

using ClaudeAuthState = std::variant<ClaudeAuth::Unauthenticated, ClaudeAuth::BinaryMissing, ClaudeAuth::Checking,
    ClaudeAuth::Authenticated>;
