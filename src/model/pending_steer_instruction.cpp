#include "model/pending_steer_instruction.h"

bool pendingSteerInstructionPrecedes(const PendingSteerInstruction &a, const PendingSteerInstruction &b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return a.id.toString(QUuid::WithoutBraces).toUpper() < b.id.toString(QUuid::WithoutBraces).toUpper();
}
