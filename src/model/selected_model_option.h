#pragma once

#include "model/claude_model_option.h"

#include <QList>
#include <QString>

// The option a window works with: the available one with the selected id, else the first available
// model, else the default model.
const ClaudeModelOption &selectedModelOption(const QList<ClaudeModelOption> &available, const QString &selectedModelID);
