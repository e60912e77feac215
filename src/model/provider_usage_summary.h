#pragma once

#include "model/ai_provider.h"
#include "model/claude_session_usage.h"
#include "model/codex_rate_limit_usage.h"
#include "model/provider_usage_window.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

// The windows of one provider. Identified by `provider`.
struct ProviderUsageRing {
    Q_GADGET
    Q_PROPERTY(QString provider READ providerName CONSTANT) // "claude", "codex"
    Q_PROPERTY(QString label READ label CONSTANT) // "Claude", "Codex"
    Q_PROPERTY(QVariantList windows READ windowList CONSTANT) // of ProviderUsageWindow
    Q_PROPERTY(bool isLoading MEMBER isLoading CONSTANT)
    Q_PROPERTY(bool hasWindows READ hasWindows CONSTANT)
    // Shown at all: it has a window or is still loading.
    Q_PROPERTY(bool isVisible READ isVisible CONSTANT)
    // Of the window with the least left; 0 and "" without windows.
    Q_PROPERTY(double lowestRemainingFraction READ lowestRemainingFraction CONSTANT)
    Q_PROPERTY(QString lowestPercentLeftText READ lowestPercentLeftText CONSTANT)

public:
    AIProvider provider = AIProvider::Claude;
    QList<ProviderUsageWindow> windows;
    bool isLoading = false; // still being fetched; only while there are no windows

    QString providerName() const;
    QString label() const;
    QVariantList windowList() const;
    bool hasWindows() const { return !windows.isEmpty(); }
    bool isVisible() const { return hasWindows() || isLoading; }
    double lowestRemainingFraction() const;
    QString lowestPercentLeftText() const;

    bool operator==(const ProviderUsageRing &) const = default;
};

// The Claude and Codex rings of a window, with the one-line status the composer's menu shows.
struct ProviderUsageSummary {
    Q_GADGET
    Q_PROPERTY(QVariantList visibleRings READ visibleRingList CONSTANT) // of ProviderUsageRing
    Q_PROPERTY(ProviderUsageRing claude MEMBER claude CONSTANT)
    Q_PROPERTY(ProviderUsageRing codex MEMBER codex CONSTANT)
    Q_PROPERTY(QString statusText READ statusText CONSTANT)

public:
    ProviderUsageRing claude{ AIProvider::Claude, {}, false };
    ProviderUsageRing codex{ AIProvider::Codex, {}, false };

    // Of Claude and Codex (in that order) those with a window or still loading.
    QList<ProviderUsageRing> visibleRings() const;
    QVariantList visibleRingList() const;
    // "Limits unavailable", "Loading…", "Codex 80% left · 5-hour", "Claude ≈42% · Codex 80% left".
    QString statusText() const;

    bool operator==(const ProviderUsageSummary &) const = default;
};

// What a summary is made of: the usage values the window's view model holds.
struct ProviderUsageInputs {
    std::optional<ClaudeSessionUsage> claudeSessionUsage;
    std::optional<CodexRateLimitUsage> codexRateLimitUsage;
    bool isRefreshingUsageData = false;
    bool isAwaitingUsageTokenRefresh = false;
    bool hasLoadedUsageData = false;
};

namespace ProviderUsage {

// [5-hour, Weekly]; only the 5-hour window when no weekly percentage or budget is known; empty
// without usage, and for an estimate whose plan (so its limits) is not known.
QList<ProviderUsageWindow> claudeUsageWindows(const std::optional<ClaudeSessionUsage> &usage);
// The primary and secondary windows, shortest first (a window without a length last).
QList<ProviderUsageWindow> codexUsageWindows(const std::optional<CodexRateLimitUsage> &usage);
ProviderUsageSummary makeSummary(const ProviderUsageInputs &inputs);
// The window with the least left; of equal ones the first. Nothing for no windows.
std::optional<ProviderUsageWindow> lowestRemainingWindow(const QList<ProviderUsageWindow> &windows);

} // namespace ProviderUsage
