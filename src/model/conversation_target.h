#pragma once

#include <QString>
#include <QUuid>

#include <variant>

// The conversation something belongs to (a pending request, a remembered answer, an optimistic
// message): a thread, or a composing context (a new chat without a thread id yet). A thread never
// equals a composing context.
struct PendingPermissionTarget {
    struct Thread {
        QString threadID;
        bool operator==(const Thread &) const = default;
    };
    struct ComposingContext {
        QUuid contextID;
        bool operator==(const ComposingContext &) const = default;
    };
    std::variant<Thread, ComposingContext> value;
    bool operator==(const PendingPermissionTarget &) const = default;
};

size_t qHash(const PendingPermissionTarget &target, size_t seed = 0);
