#pragma once

#include "model/codex_rate_limit_usage.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace CodexCLIService {

// The usage in the "result" of an `account/rateLimits/read` answer: the "codex" entry of
// "rateLimitsByLimitId" when there is one, else "rateLimits"; none when neither is an object.
std::optional<CodexRateLimitUsage> parseRateLimits(const QJsonObject &result);

// One window: an object with a numeric "usedPercent" (its integer part), an optional numeric
// "windowDurationMins" and "resetsAt" (seconds since 1970, fractions kept); none otherwise.
std::optional<CodexRateLimitWindow> parseRateLimitWindow(const QJsonValue &value);

} // namespace CodexCLIService
