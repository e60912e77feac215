#include "model/usage_snapshot.h"

#include "model/model_hash.h"

size_t qHash(const UsageSnapshot::DailyBucket &bucket, size_t seed)
{
    return ModelHash::fields(seed, bucket.date, bucket.value);
}

size_t qHash(const UsageSnapshot::HourBucket &bucket, size_t seed)
{
    return ModelHash::fields(seed, bucket.hour, bucket.value);
}

size_t qHash(const UsageSnapshot::ProjectBucket &bucket, size_t seed)
{
    return ModelHash::fields(seed, bucket.id, bucket.title, bucket.value, bucket.estimatedTokens, bucket.fraction);
}

size_t qHash(const UsageSnapshot::RecentSession &session, size_t seed)
{
    return ModelHash::fields(
        seed, session.id, session.title, session.projectTitle, session.modifiedAt, session.messageCount);
}
