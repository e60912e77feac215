#include "viewmodel/usage/codex_rate_limit_refresh.h"

#include "platform/clock.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/services/services.h"
#include "viewmodel/usage/usage.h"

void refreshCodexRateLimits(Usage &usage, std::shared_ptr<CodexCLIPort> codex, const Clock &clock,
    const QObject *window, std::function<void()> finished)
{
    BackgroundJob::run(
        window, [codex = std::move(codex)] { return codex->fetchRateLimits(); },
        [&usage, &clock, finished = std::move(finished)](const std::optional<CodexRateLimitUsage> &limits) {
            usage.applyCodexRateLimits(limits, clock.now());
            if (finished)
                finished();
        });
}
