#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// One usage window of a provider's plan ("5-hour", "Weekly") as the views and the account store see
// it: how much of its allowance is left and when it renews. Identified by `title`.
struct ProviderUsageWindow {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(double remainingFraction MEMBER remainingFraction CONSTANT)
    Q_PROPERTY(bool isEstimated MEMBER isEstimated CONSTANT)
    Q_PROPERTY(QString percentLeftText READ percentLeftText CONSTANT)
    // Invalid when the window has no reset time.
    Q_PROPERTY(QDateTime resetsAt READ resetsAtOrInvalid CONSTANT)

public:
    QString title; // "5-hour", "Weekly", "Primary", "2-day", ...
    std::optional<qint64> durationMinutes;
    double remainingFraction = 0; // 0...1, the share still available
    std::optional<QDateTime> resetsAt; // UTC
    // The fraction comes from token counts against a limit, not from a percentage the provider
    // reported.
    bool isEstimated = false;

    // The share left as a whole percent, "42%", with "≈" before it when estimated ("≈42%").
    QString percentLeftText() const;
    QDateTime resetsAtOrInvalid() const { return resetsAt.value_or(QDateTime()); }

    bool operator==(const ProviderUsageWindow &) const = default;
};
