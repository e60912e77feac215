#pragma once

#include "model/claude_effort.h"

#include <QList>
#include <QString>

#include <optional>

// One entry of a model catalogue, whichever provider it belongs to. Identified by `id`.
struct ClaudeModelOption {
    QString id; // catalogue key; the pickers, favourites and recents store it
    QString label; // display name ("Sonnet 5.5")
    QString detail; // one-line description under the label
    QString cliArgument; // the model argument handed to the agent CLI
    bool isRecommended = false; // the suggested entry of its catalogue
    QList<ClaudeEffort> supportedEfforts; // ascending; empty when the model takes no effort setting
    std::optional<QString> resolvedModelID; // the concrete model id, when known
    qint64 contextLimitTokens = 1; // context window size, at least 1

    bool operator==(const ClaudeModelOption &) const = default;

    // A copy bound to a concrete model id: the label and the efforts follow the id when given, and
    // the context limit is the given one (else the option's own), raised to at least 1.
    ClaudeModelOption resolved(
        const std::optional<QString> &modelID, std::optional<qint64> contextLimitTokens = std::nullopt) const;

    // The effort's place on this model's scale, from 0 to 1 (1 is the top of the scale). The Kimi 3
    // options have no effort scale: 1 when thinking is on, else 0.
    double reasoningLevel(ClaudeEffort effort, bool thinkingEnabled) const;
};

size_t qHash(const ClaudeModelOption &option, size_t seed = 0);

// "kimi-k3" and "kimi-modal-k3", compared exactly: the Kimi 3 models, whose reasoning is a switch.
bool isKimiThreeModel(const QString &modelID);

// The built-in catalogues, built once on first use.
const QList<ClaudeModelOption> &claudeModelCatalog();
const QList<ClaudeModelOption> &kimiModelCatalog();
const QList<ClaudeModelOption> &kimiModalModelCatalog();

// The Claude entry "claude-sonnet-5-5" (the first Claude entry should it be missing).
const ClaudeModelOption &defaultModelOption();
