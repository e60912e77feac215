#include "agents/claude/claude_logging.h"

const QLoggingCategory &lcClaudeCLI()
{
    static const QLoggingCategory category(
        "ClaudeCLI", qEnvironmentVariableIsSet("CORVANE_CLAUDE_DEBUG") ? QtDebugMsg : QtInfoMsg);
    return category;
}
