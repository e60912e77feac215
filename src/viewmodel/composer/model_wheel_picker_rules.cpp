#include "viewmodel/composer/model_wheel_picker_rules.h"

using namespace Qt::StringLiterals;

namespace ModelWheelPickerRules {

QList<AIProvider> visibleProviders(AIProvider selectedProvider, bool kimiModalStored)
{
    QList<AIProvider> providers{ AIProvider::Claude };
    if (selectedProvider == AIProvider::Kimi)
        providers.append(AIProvider::Kimi);
    if (selectedProvider == AIProvider::KimiModal || kimiModalStored)
        providers.append(AIProvider::KimiModal);
    providers.append(AIProvider::Codex);
    return providers;
}

QList<ModelPickerSource> sources(AIProvider selectedProvider, bool kimiModalStored)
{
    QList<ModelPickerSource> list;
    for (const AIProvider provider : visibleProviders(selectedProvider, kimiModalStored))
        list.append(ModelPickerSource::of(provider));
    list.append(ModelPickerSource::shortlist());
    return list;
}

QList<ClaudeModelOption> sourceModels(const ModelPickerSource &source, const QList<ClaudeModelOption> &available,
    const QStringList &shortlistSnapshot, AIProvider selectedProvider, bool kimiModalStored)
{
    QList<ClaudeModelOption> models;
    if (source.provider) {
        for (const ClaudeModelOption &model : available) {
            if (providerForModelID(model.id) == *source.provider)
                models.append(model);
        }
        return models;
    }
    const QList<AIProvider> visible = visibleProviders(selectedProvider, kimiModalStored);
    for (const QString &id : shortlistSnapshot) {
        const auto found = std::ranges::find_if(available, [&](const ClaudeModelOption &model) {
            return model.id == id && visible.contains(providerForModelID(model.id));
        });
        if (found != available.end())
            models.append(*found);
    }
    return models;
}

std::optional<ClaudeModelOption> targetModel(
    const QList<ClaudeModelOption> &models, const std::optional<QString> &lastFocusedID, const QString &selectedModelID)
{
    const auto first = [&](auto predicate) -> std::optional<ClaudeModelOption> {
        const auto found = std::ranges::find_if(models, predicate);
        if (found == models.end())
            return std::nullopt;
        return *found;
    };
    if (lastFocusedID) {
        if (auto model = first([&](const ClaudeModelOption &m) { return m.id == *lastFocusedID; }))
            return model;
    }
    if (auto model = first([&](const ClaudeModelOption &m) { return m.id == selectedModelID; }))
        return model;
    if (auto model = first([](const ClaudeModelOption &m) { return m.isRecommended; }))
        return model;
    if (models.isEmpty())
        return std::nullopt;
    return models.first();
}

bool needsAttention(
    AIProvider provider, const QList<ClaudeModelOption> &providerModels, const QSet<AIProvider> &providersNeedingAuth)
{
    return providerModels.isEmpty() || providersNeedingAuth.contains(provider);
}

QString emptyProviderPrompt(AIProvider provider)
{
    switch (provider) {
    case AIProvider::Claude:
        return u"Sign in to Claude to load its models"_s;
    case AIProvider::Kimi:
        return u"Add a Kimi Code API key"_s;
    case AIProvider::KimiModal:
        return u"Add both Modal credentials"_s;
    case AIProvider::Codex:
        return u"Log in to Codex to use GPT models"_s;
    }
    return {};
}

QString footerCaption(const ClaudeModelOption &model, const ModelPickerSource &source, bool isStarred,
    std::optional<AIProvider> currentThreadProvider)
{
    const AIProvider provider = providerForModelID(model.id);
    if (currentThreadProvider && *currentThreadProvider != provider)
        return u"Continues this thread with "_s + providerDisplayName(provider);
    if (source.provider)
        return model.detail;
    return providerDisplayName(provider) + u" \u00b7 "_s + (isStarred ? u"Favorite"_s : u"Recently used"_s);
}

} // namespace ModelWheelPickerRules
