#pragma once

#include "model/claude_plan.h"

#include <QDateTime>
#include <QString>

#include <optional>

// How much of the active Claude account's five-hour session and weekly allowance is used, its plan
// and when the windows end: exact percentages from the usage endpoint, or an estimate from the
// local logs in tokens against the plan's limit.
//
// Reading rule: a present percentage is the figure of its window, and that window's token pair
// (0 of 1) is only a placeholder; without one, the used share is the tokens over their limit.
struct ClaudeSessionUsage {
    qint64 currentTokens = 0;
    qint64 tokenLimit = 1;
    QDateTime sessionEndTime; // UTC; always set
    std::optional<QDateTime> weeklyResetTime; // known only from the endpoint
    ClaudePlanType planType = ClaudePlanType::Pro;
    QString planDisplayName;
    qint64 weeklyTokens = 0;
    qint64 weeklyTokenBudget = 1;
    std::optional<qint64> sessionPercentUsed; // 0...100, from the endpoint
    std::optional<qint64> weeklyPercentUsed;
    // The endpoint's answer held a five-hour window; always true for an estimate. Not compared.
    bool hasActiveSessionWindow = true;
    // The plan was read (from the endpoint's credential or the CLI's configuration); false for an
    // estimate whose plan was only guessed from the largest block (a sign-in with an API key has no
    // plan), whose limits are then unknown.
    bool isPlanKnown = true;

    // Whether the used shares can be told: a percentage of the endpoint, or tokens against the limit
    // of a plan that was read.
    bool hasKnownLimits() const { return sessionPercentUsed || weeklyPercentUsed || isPlanKnown; }

    bool operator==(const ClaudeSessionUsage &other) const;
};

// What a session-usage request gives: the usage when there is one, and whether the endpoint
// refused the account's sign-in.
struct ClaudeSessionUsageResult {
    std::optional<ClaudeSessionUsage> usage;
    bool authRefused = false;
    bool operator==(const ClaudeSessionUsageResult &) const = default;
};
