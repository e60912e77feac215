#pragma once

#include "model/logging_category.h"

// Diagnostics of the Claude runner, printed under [ClaudeCLI]; CORVANE_CLAUDE_DEBUG=1 adds debug lines.
CORVANE_DECLARE_LOGGING_CATEGORY(lcClaudeCLI)
