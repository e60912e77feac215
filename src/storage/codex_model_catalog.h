#pragma once

#include "model/claude_model_option.h"

#include <QList>
#include <QString>

// The built-in list of Codex models, used wherever the Codex CLI's own model list is not at hand;
// the rollout reader labels a thread's models with it.
const QList<ClaudeModelOption> &codexModelCatalog();

// The catalogue label of a model id compared exactly; any other id is its own label.
QString codexModelLabel(const QString &modelID);
