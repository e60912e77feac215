#pragma once

#include "model/ai_provider.h"
#include "model/claude_model_option.h"
#include "viewmodel/composer/model_picker_source.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The lists of the model wheel picker and the texts of its panel, worked out from the window's
// available models and the picker's focus.
namespace ModelWheelPickerRules {

// The providers the source strip offers: Claude and Codex, and a Kimi route between them while one
// of its models is the selected one; Kimi K3 Modal also while its credentials are stored, so the
// way back to it stays open after another model was chosen.
QList<AIProvider> visibleProviders(AIProvider selectedProvider, bool kimiModalStored = false);

// The visible providers' sources, then Favorites.
QList<ModelPickerSource> sources(AIProvider selectedProvider, bool kimiModalStored = false);

// The models a source lists, in the order of the available models: a provider's own models, or
// for Favorites each id of the snapshot that names an available model of a visible provider (an id
// listed twice shows twice; an unknown id is skipped).
QList<ClaudeModelOption> sourceModels(const ModelPickerSource &source, const QList<ClaudeModelOption> &available,
    const QStringList &shortlistSnapshot, AIProvider selectedProvider, bool kimiModalStored = false);

// The model to focus on moving to a source with these models: the one last focused there, else the
// selected model, else the first recommended, else the first; none when the list is empty.
std::optional<ClaudeModelOption> targetModel(const QList<ClaudeModelOption> &models,
    const std::optional<QString> &lastFocusedID, const QString &selectedModelID);

// A provider's icon carries the attention dot when it has no models or must sign in again.
bool needsAttention(
    AIProvider provider, const QList<ClaudeModelOption> &providerModels, const QSet<AIProvider> &providersNeedingAuth);

// What a provider source without models offers: "Sign in to Claude to load its models", ...
QString emptyProviderPrompt(AIProvider provider);

// The footer line under the focused model: its detail in a provider source; in Favorites its
// provider's title with "Favorite" or "Recently used"; "Continues this thread with <provider>"
// when the current thread runs with another provider.
QString footerCaption(const ClaudeModelOption &model, const ModelPickerSource &source, bool isStarred,
    std::optional<AIProvider> currentThreadProvider);

} // namespace ModelWheelPickerRules
