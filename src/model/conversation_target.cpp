#include "model/conversation_target.h"

#include "model/model_hash.h"

size_t qHash(const PendingPermissionTarget &target, size_t seed)
{
    if (const auto *thread = std::get_if<PendingPermissionTarget::Thread>(&target.value))
        return ModelHash::combine(ModelHash::combine(seed, 0), qHash(thread->threadID));
    return ModelHash::combine(ModelHash::combine(seed, 1),
        qHash(std::get<PendingPermissionTarget::ComposingContext>(target.value).contextID));
}
