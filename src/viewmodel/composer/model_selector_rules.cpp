#include "viewmodel/composer/model_selector_rules.h"

#include "model/ai_provider.h"

using namespace Qt::StringLiterals;

namespace ModelSelectorRules {

namespace {

AIProvider providerOf(const ReasoningChoice &choice)
{
    return providerForModelID(choice.model.id);
}

QStringList effortNames(const ClaudeModelOption &model)
{
    QStringList names;
    for (const ClaudeEffort effort : model.supportedEfforts)
        names.append(displayName(effort));
    return names;
}

} // namespace

QString effortLabel(const ReasoningChoice &choice)
{
    if (choice.gauntletActive)
        return u"Gauntlet"_s;
    const AIProvider provider = providerOf(choice);
    if (isKimi(provider)) {
        if (!isKimiThreeModel(choice.model.id))
            return u"Thinking"_s;
        if (!choice.reasoningEnabled)
            return u"Off"_s;
        return provider == AIProvider::KimiModal ? u"On"_s : u"Max"_s;
    }
    if (choice.model.supportedEfforts.isEmpty())
        return {};
    return displayName(choice.effort);
}

QStringList effortOptionLabels(const ReasoningChoice &choice)
{
    if (!isKimiThreeModel(choice.model.id))
        return effortNames(choice.model);
    if (providerOf(choice) == AIProvider::KimiModal)
        return { u"Off"_s, u"On"_s };
    return QStringList{ u"Off"_s } + effortNames(choice.model);
}

int selectedEffortIndex(const ReasoningChoice &choice)
{
    const qsizetype position = choice.model.supportedEfforts.indexOf(choice.effort);
    if (isKimi(providerOf(choice))) {
        if (!isKimiThreeModel(choice.model.id) || !choice.reasoningEnabled)
            return 0;
        return 1 + static_cast<int>(std::max<qsizetype>(position, 0));
    }
    return static_cast<int>(std::max<qsizetype>(position, 0));
}

EffortSurface effortSurface(const ReasoningChoice &choice)
{
    const QStringList labels = effortOptionLabels(choice);
    if (labels.isEmpty()) {
        const QString only = isKimi(providerOf(choice)) ? u"Thinking always on"_s : u"No effort control"_s;
        return { { only }, 0, false };
    }
    return { labels, selectedEffortIndex(choice), true };
}

EffortChange effortChange(const ReasoningChoice &choice, int index)
{
    if (index == selectedEffortIndex(choice))
        return {};
    EffortChange change;
    int effortIndex = index;
    if (isKimi(providerOf(choice))) {
        if (index == 0)
            return { false, std::nullopt };
        change.reasoningEnabled = true;
        effortIndex = index - 1;
    }
    if (effortIndex < 0 || effortIndex >= choice.model.supportedEfforts.size())
        return change;
    change.effort = choice.model.supportedEfforts.at(effortIndex);
    return change;
}

QString accessibilityValue(const ReasoningChoice &choice)
{
    const QString effort = effortLabel(choice);
    if (effort.isEmpty())
        return choice.model.label;
    return choice.model.label + u", "_s + effort;
}

} // namespace ModelSelectorRules
