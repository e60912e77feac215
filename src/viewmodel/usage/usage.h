#pragma once

#include "viewmodel/usage/usage_state.h"

#include <QObject>
#include <QPointer>

#include <functional>

// The usage figures' refreshes: one at a time, a fresh request during one remembered for after it.
// What reads the figures is filled in by the usage engine (the hook below); while it is empty a
// refresh ends at once and the figures stay as they are. GUI thread.
class Usage
{
public:
    Usage(UsageState &state, QObject *window);

    const UsageState &state() const { return m_state; }

    // Starts a usage refresh (the cost only with includeCost; a fresh read instead of a recent
    // cache) unless one runs.
    void requestRefresh(bool includeCost, bool fresh);

    // Filled by the usage engine: refreshes the figures and calls `finished` on the GUI thread.
    std::function<void(bool includeCost, bool fresh, std::function<void()> finished)> refreshUsageData;

    // What a Codex rate-limit read found (none: it could not tell, and the figures shown stay);
    // the update time is stamped only when the limits changed.
    void applyCodexRateLimits(const std::optional<CodexRateLimitUsage> &limits, const QDateTime &now);

private:
    UsageState &m_state;
    QPointer<QObject> m_window;
};
