#include "agents/codex/detail/codex_logging.h"

CORVANE_LOGGING_CATEGORY(lcCodexCLI, "CodexCLI", "CORVANE_CODEX_DEBUG")
