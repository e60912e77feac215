#include "model/claude_plan.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace ClaudePlans {

ClaudePlan fromTierText(const std::optional<QString> &text)
{
    const QString trimmed = text ? text->trimmed() : QString();
    if (trimmed.isEmpty())
        return { ClaudePlanType::Pro, u"Unknown"_s };
    QString n = trimmed.toLower();
    n.remove(u'_');
    n.remove(u'-');
    n.remove(u' ');
    if (n.contains("max20"_L1) || n.contains("20x"_L1))
        return { ClaudePlanType::Max20, u"Max 20x"_s };
    if (n.contains("max5"_L1) || n.contains("5x"_L1) || n == "max"_L1)
        return { ClaudePlanType::Max5, u"Max 5x"_s };
    if (n.contains("custom"_L1))
        return { ClaudePlanType::CustomMax, u"Custom Max"_s };
    if (n.contains("pro"_L1))
        return { ClaudePlanType::Pro, u"Pro"_s };

    QString spaced = trimmed;
    spaced.replace(u'_', u' ');
    spaced.replace(u'-', u' ');
    QStringList words = spaced.split(u' ', Qt::SkipEmptyParts);
    for (QString &word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    const QString label = words.join(u' ');
    return { ClaudePlanType::Pro, label.isEmpty() ? u"Unknown"_s : label };
}

ClaudePlan fromSubscription(const std::optional<QString> &subscriptionType, const std::optional<QString> &rateLimitTier)
{
    if (rateLimitTier) {
        ClaudePlan tier = fromTierText(rateLimitTier);
        if (tier.type == ClaudePlanType::Max5 || tier.type == ClaudePlanType::Max20)
            return tier;
    }
    return fromTierText(subscriptionType);
}

qint64 configuredTokenLimit(ClaudePlanType plan)
{
    switch (plan) {
    case ClaudePlanType::Pro:
        return 19'000;
    case ClaudePlanType::Max5:
        return 88'000;
    case ClaudePlanType::Max20:
        return 220'000;
    case ClaudePlanType::CustomMax:
        return 230'000;
    }
    return 19'000;
}

ClaudePlanLimit fromPeak(std::optional<qint64> peak)
{
    const qint64 tokens = peak.value_or(0);
    if (tokens <= 19'000)
        return { { ClaudePlanType::Pro, u"Pro"_s }, 19'000 };
    if (tokens <= 88'000)
        return { { ClaudePlanType::Max5, u"Max 5x"_s }, 88'000 };
    if (tokens <= 220'000)
        return { { ClaudePlanType::Max20, u"Max 20x"_s }, 220'000 };
    return { { ClaudePlanType::CustomMax, u"Custom Max"_s }, (tokens / 10'000 + 1) * 10'000 };
}

} // namespace ClaudePlans
