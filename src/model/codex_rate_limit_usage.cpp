#include "model/codex_rate_limit_usage.h"

QList<CodexRateLimitWindow> CodexRateLimitUsage::windows() const
{
    QList<CodexRateLimitWindow> present;
    for (const auto *window : { &primary, &secondary }) {
        if (*window)
            present.append(**window);
    }
    return present;
}
