#include "model/pending_steer_instruction.h"

#include "model/uuid_text.h"

bool pendingSteerInstructionPrecedes(const PendingSteerInstruction &a, const PendingSteerInstruction &b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return UuidText::text(a.id) < UuidText::text(b.id);
}
