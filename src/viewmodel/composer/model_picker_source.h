#pragma once

#include "model/ai_provider.h"

#include <QString>

#include <optional>

// A source of the model wheel: one provider's models, or the Favorites shortlist.
struct ModelPickerSource {
    std::optional<AIProvider> provider; // none: the shortlist

    static ModelPickerSource shortlist() { return {}; }
    static ModelPickerSource of(AIProvider provider) { return { provider }; }
    bool isShortlist() const { return !provider; }

    // "claude", "kimi", "kimi-modal", "codex", or "shortlist".
    QString id() const;
    // "Claude", "Kimi", "Kimi K3 Modal", "Codex", or "Favorites".
    QString title() const;

    bool operator==(const ModelPickerSource &) const = default;
};
