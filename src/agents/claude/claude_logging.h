#pragma once

#include <QLoggingCategory>

// Diagnostics of the Claude runner, printed under [ClaudeCLI]; CORVANE_CLAUDE_DEBUG=1 adds debug lines.
const QLoggingCategory &lcClaudeCLI();
