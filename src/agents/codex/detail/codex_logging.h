#pragma once

#include "model/logging_category.h"

// Diagnostics of the Codex runner, printed under [CodexCLI]; CORVANE_CODEX_DEBUG=1 adds debug lines.
CORVANE_DECLARE_LOGGING_CATEGORY(lcCodexCLI)
