#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One usage window of a provider's plan ("5-hour", "Weekly") and how much of it is left.
struct ProviderUsageWindow {
    QString title;
    std::optional<int> durationMinutes;
    double remainingFraction = 1; // 0 to 1, the share still available
    std::optional<QDateTime> resetsAt; // UTC
    bool isEstimated = false;

    bool operator==(const ProviderUsageWindow &) const = default;
};
