#include "agents/claude/detail/claude_logging.h"

CORVANE_LOGGING_CATEGORY(lcClaudeCLI, "ClaudeCLI", "CORVANE_CLAUDE_DEBUG")
