#include "model/claude_session_usage.h"

bool ClaudeSessionUsage::operator==(const ClaudeSessionUsage &other) const
{
    return currentTokens == other.currentTokens && tokenLimit == other.tokenLimit
        && sessionEndTime == other.sessionEndTime && weeklyResetTime == other.weeklyResetTime
        && planType == other.planType && planDisplayName == other.planDisplayName && weeklyTokens == other.weeklyTokens
        && weeklyTokenBudget == other.weeklyTokenBudget && sessionPercentUsed == other.sessionPercentUsed
        && weeklyPercentUsed == other.weeklyPercentUsed && isPlanKnown == other.isPlanKnown;
}
