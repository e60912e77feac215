#pragma once

#include "model/model_hash.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

// A steer message queued while a run is working, to be handed to the agent later. Identified by
// `id`.
struct PendingSteerInstruction {
    QUuid id;
    QString prompt; // the text to send
    QDateTime createdAt; // when it was queued

    bool operator==(const PendingSteerInstruction &) const = default;
};

inline size_t qHash(const PendingSteerInstruction &instruction, size_t seed = 0)
{
    return ModelHash::fields(seed, instruction.id, instruction.prompt, instruction.createdAt);
}

// The steer queue: oldest first, then by the upper-case text of the ids.
bool pendingSteerInstructionPrecedes(const PendingSteerInstruction &a, const PendingSteerInstruction &b);
