#include "agents/codex/codex_logging.h"

const QLoggingCategory &lcCodexCLI()
{
    static const QLoggingCategory category(
        "CodexCLI", qEnvironmentVariableIsSet("CORVANE_CODEX_DEBUG") ? QtDebugMsg : QtInfoMsg);
    return category;
}
