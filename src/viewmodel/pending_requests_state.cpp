#include "viewmodel/pending_requests_state.h"

#include "model/model_hash.h"

size_t qHash(const PendingPermissionTarget &target, size_t seed)
{
    if (const auto *thread = std::get_if<PendingPermissionTarget::Thread>(&target.value))
        return ModelHash::fields(seed, 0, thread->threadID);
    return ModelHash::fields(seed, 1, std::get<PendingPermissionTarget::ComposingContext>(target.value).contextID);
}
