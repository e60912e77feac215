#pragma once

#include "agents/claude/claude_cli_location.h"
#include "model/claude_model_option.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Which catalogue models the installed `claude` can use, learnt by asking each for a one-word
// answer with a spending cap far below one request.
namespace ClaudeCLIService {

struct ModelProbeSupported {
    // The catalogue option bound to the model and context window the CLI reported.
    ClaudeModelOption option;
    bool operator==(const ModelProbeSupported &) const = default;
};
struct ModelProbeAuthFailure {
    // What the probe's output said of the failure, trimmed.
    QString output;
    bool operator==(const ModelProbeAuthFailure &) const = default;
};
// The API said the model is unknown or not open to the account: the one answer that removes it.
struct ModelProbeUnsupported {
    bool operator==(const ModelProbeUnsupported &) const = default;
};
// The probe learnt nothing of the model: it could not start, ran past its limit, or the API could
// not be reached. The model stays; the list is probed again later.
struct ModelProbeUnreachable {
    QString detail; // what the probe's output said of the failure, or how the probe ended
    bool operator==(const ModelProbeUnreachable &) const = default;
};
using ModelProbeResult
    = std::variant<ModelProbeSupported, ModelProbeAuthFailure, ModelProbeUnsupported, ModelProbeUnreachable>;

struct ModelDiscoveryResult {
    // The usable models in catalogue order, or the whole catalogue when none could be confirmed.
    QList<ClaudeModelOption> models;
    // Present when a probe met a sign-in failure: the login prompt with the probe's output.
    std::optional<QString> authFailureMessage;
    // Present when a probe could not reach the API (discovery stops there): the models then are the
    // whole catalogue and say nothing; the list in use stays as it is until a later discovery.
    std::optional<QString> unreachableMessage = std::nullopt;
    bool operator==(const ModelDiscoveryResult &) const = default;
};

struct ProbeOutput {
    std::optional<QString> modelID;
    std::optional<qint64> contextWindow;
    bool operator==(const ProbeOutput &) const = default;
};

// The model of the last init line and the context window of the last result line that names one.
// Of several models in a result's "modelUsage", the one the init line named wins, else the first.
ProbeOutput parseProbeOutput(const QString &output);

// Judges the probe's output; the exit status plays no part (a probe that hit its spending cap
// exits non-zero after a perfectly good answer). Sign-in and model phrases count only in what the
// output says of a failure (plain lines, error results), never in the model's answer.
ModelProbeResult judgeProbeOutput(const ClaudeModelOption &option, const QString &output);

// One probe of `option` with `executable`. Blocks the calling thread up to modelProbeTimeLimit; a
// launch failure or a probe that runs past its limit is `unreachable`.
ModelProbeResult probeModel(const ClaudeModelOption &option, const QString &executable);

// Probes the whole Claude catalogue, one model after another. Without `claude` the whole catalogue
// comes back without a message; the first sign-in failure stops discovery with the whole catalogue
// and the login message, the first probe that could not reach the API with the whole catalogue and
// what it met.
ModelDiscoveryResult discoverModels();
ModelDiscoveryResult discoverModels(const LocationContext &context);

} // namespace ClaudeCLIService
