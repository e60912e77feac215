#pragma once

#include "model/provider_usage_window.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The last known usage of one account.
struct ProviderAccountUsage {
    // A window with at most this much left counts as used up.
    static constexpr double exhaustedFraction = 0.005;

    QList<ProviderUsageWindow> windows;
    std::optional<QString> plan;
    QDateTime fetchedAt; // UTC

    bool operator==(const ProviderAccountUsage &) const = default;

    // The smallest remaining fraction among the windows; absent without windows.
    std::optional<double> minimumRemainingFraction() const;
    // Whether some window is used up; never without windows.
    bool isExhausted() const;
    // When every used-up window with a reset time has reset (the latest of those times); absent
    // when no used-up window has one.
    std::optional<QDateTime> limitResetDate() const;

    // What a run that stopped at a usage limit says of its account until the next measurement: one
    // "Limit" window with nothing left, keeping the plan of the previous usage.
    static ProviderAccountUsage limitReached(const std::optional<ProviderAccountUsage> &previous, const QDateTime &now);
};
