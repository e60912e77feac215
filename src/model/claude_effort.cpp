#include "model/claude_effort.h"

using namespace Qt::StringLiterals;

QString displayName(ClaudeEffort effort)
{
    switch (effort) {
    case ClaudeEffort::Low:
        return u"Low"_s;
    case ClaudeEffort::Medium:
        return u"Medium"_s;
    case ClaudeEffort::High:
        return u"High"_s;
    case ClaudeEffort::Xhigh:
        return u"Extra High"_s;
    case ClaudeEffort::Max:
        return u"Max"_s;
    case ClaudeEffort::Ultra:
        return u"Ultra"_s;
    case ClaudeEffort::Ultracode:
        return u"Ultracode"_s;
    }
    return {};
}

bool usesPurpleTint(ClaudeEffort effort)
{
    return effort == ClaudeEffort::Max || effort == ClaudeEffort::Ultra || effort == ClaudeEffort::Ultracode;
}

ReasoningEnergyTint energyTint(ClaudeEffort effort)
{
    return usesPurpleTint(effort) ? ReasoningEnergyTint::Purple : ReasoningEnergyTint::Blue;
}

QList<GradientStop> gradientStops(ReasoningEnergyTint tint)
{
    switch (tint) {
    case ReasoningEnergyTint::Blue: {
        RgbaColor fadedCyan = StandardColors::cyan;
        fadedCyan.alpha = 0.92;
        return { { 0, StandardColors::blue }, { 0.52, StandardColors::blue }, { 1, fadedCyan } };
    }
    case ReasoningEnergyTint::Purple:
        return { { 0, { 0.31, 0.2, 0.87, 1 } }, { 0.52, { 0.52, 0.26, 0.95, 1 } }, { 1, { 0.84, 0.35, 0.94, 1 } } };
    }
    return {};
}

std::optional<ClaudeEffort> parseClaudeEffort(const QString &text)
{
    const QString name = text.trimmed().toLower();
    if (name == "xhigh"_L1 || name == "extra-high"_L1 || name == "extra_high"_L1)
        return ClaudeEffort::Xhigh;
    if (name == "ultracode"_L1 || name == "ultra-code"_L1 || name == "ultra_code"_L1)
        return ClaudeEffort::Ultracode;
    return fromRawValue<ClaudeEffort>(name);
}
