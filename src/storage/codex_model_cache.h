#pragma once

#include "model/claude_effort.h"
#include "model/claude_model_option.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The Codex models the picker offers, read from the cache the Codex CLI keeps of the models its
// service currently offers (models_cache.json in the CLI's home folder). The file is the CLI's:
// it is only read here, never written.
namespace CodexCLIService {

// The default context limit of a cached model that names none.
inline constexpr qint64 defaultCachedModelContextTokens = 258400;

// The listed models of <codexHomeDirectory>/models_cache.json, newest generation first (see
// arrangeModels), with the built-in "gpt-6-astra" entry in front when the cache does not mention
// that model at all. The built-in catalogue (codexModelCatalog) when the file is missing,
// unreadable or malformed, or lists no usable model; so never empty. Reads one file and starts
// nothing; blocks on the disk, so call it off the GUI thread.
QList<ClaudeModelOption> loadCachedModels(const QString &codexHomeDirectory);

// One model object of the cache as a picker option, its slug as id, CLI argument and resolved id;
// none without a slug.
std::optional<ClaudeModelOption> modelOption(const QJsonObject &model);

// The efforts of a model object's "supported_reasoning_levels", in the cache's order, names read
// leniently; unknown names are skipped.
QList<ClaudeEffort> supportedEfforts(const QJsonObject &model);

// The options reordered: per family ("gpt-<version>-<family>") the newest model of the newest
// major version first, ordered astra, sol, terra, luna, then other families; then every other
// "gpt-" model, newest version first; then the ids of any other shape, in their given order.
QList<ClaudeModelOption> arrangeModels(const QList<ClaudeModelOption> &options);

// Whether version `a` is newer than `b`: the first differing component decides; when one is a
// prefix of the other the longer is newer.
bool isNewerVersion(const QList<qint64> &a, const QList<qint64> &b);

} // namespace CodexCLIService
