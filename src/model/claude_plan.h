#pragma once

#include "model/raw_enum.h"

#include <QString>

#include <optional>

// The Claude subscription plans the usage figures are measured against. The raw value of each is
// its display name.
enum class ClaudePlanType {
    Pro,
    Max5,
    Max20,
    CustomMax,
};

template <> struct RawEnumTraits<ClaudePlanType> {
    static constexpr std::array<std::pair<ClaudePlanType, QStringView>, 4> values{ {
        { ClaudePlanType::Pro, u"Pro" },
        { ClaudePlanType::Max5, u"Max 5x" },
        { ClaudePlanType::Max20, u"Max 20x" },
        { ClaudePlanType::CustomMax, u"Custom Max" },
    } };
};

// A plan with the label shown for it (which may differ from the plan's own name, such as
// "Default Claude Ai" for an unknown tier counted as Pro).
struct ClaudePlan {
    ClaudePlanType type = ClaudePlanType::Pro;
    QString displayName;
    bool operator==(const ClaudePlan &) const = default;
};

// A plan and its token limit for one five-hour block.
struct ClaudePlanLimit {
    ClaudePlan plan;
    qint64 tokenLimit = 0;
    bool operator==(const ClaudePlanLimit &) const = default;
};

namespace ClaudePlans {

// The plan a plan or tier text names ("max", "default_claude_max_20x", "claude_pro", ...): by
// the words it contains once lower-cased and stripped of "_", "-" and spaces; Pro, labelled with
// the text in capitalised words, when it names none; (Pro, "Unknown") for no text or a blank one.
ClaudePlan fromTierText(const std::optional<QString> &text);

// The plan of a credential or configuration: the rate-limit tier when it names one of the Max
// plans, else the subscription type.
ClaudePlan fromSubscription(
    const std::optional<QString> &subscriptionType, const std::optional<QString> &rateLimitTier);

// The token limit of one five-hour block for a plan named in the CLI's configuration.
qint64 configuredTokenLimit(ClaudePlanType plan);

// The plan and limit inferred from the largest five-hour block's cost-weighted tokens: Pro up to
// 19,000, Max 5x up to 88,000, Max 20x up to 220,000, above that Custom Max with the peak rounded
// up to the next whole 10,000 (a peak of exactly 230,000 gives 240,000).
ClaudePlanLimit fromPeak(std::optional<qint64> peak);

} // namespace ClaudePlans
