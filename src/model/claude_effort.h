#pragma once

#include "model/raw_enum.h"
#include "model/rgba_color.h"

#include <QList>
#include <QString>

#include <optional>

// The reasoning effort asked of a model, in ascending order. It has no JSON form of its own:
// records keep it as its raw string or as its display name.
enum class ClaudeEffort { Low, Medium, High, Xhigh, Max, Ultra, Ultracode };

template <> struct RawEnumTraits<ClaudeEffort> {
    static constexpr std::array<std::pair<ClaudeEffort, QStringView>, 7> values{ {
        { ClaudeEffort::Low, u"low" },
        { ClaudeEffort::Medium, u"medium" },
        { ClaudeEffort::High, u"high" },
        { ClaudeEffort::Xhigh, u"xhigh" },
        { ClaudeEffort::Max, u"max" },
        { ClaudeEffort::Ultra, u"ultra" },
        { ClaudeEffort::Ultracode, u"ultracode" },
    } };
};

// The colour family of the animated effort visuals.
enum class ReasoningEnergyTint { Blue, Purple };

template <> struct RawEnumTraits<ReasoningEnergyTint> {
    static constexpr std::array<std::pair<ReasoningEnergyTint, QStringView>, 2> values{ {
        { ReasoningEnergyTint::Blue, u"blue" },
        { ReasoningEnergyTint::Purple, u"purple" },
    } };
};

// "Low", "Medium", "High", "Extra High", "Max", "Ultra", "Ultracode".
QString displayName(ClaudeEffort effort);

// True for max, ultra and ultracode, whose labels are drawn purple.
bool usesPurpleTint(ClaudeEffort effort);
ReasoningEnergyTint energyTint(ClaudeEffort effort);

// Three stops, at 0, 0.52 and 1.
QList<GradientStop> gradientStops(ReasoningEnergyTint tint);

// Reads an effort name leniently: trimmed, any letter case, and the spellings "extra-high",
// "extra_high", "ultra-code" and "ultra_code". Anything else is no effort.
std::optional<ClaudeEffort> parseClaudeEffort(const QString &text);
