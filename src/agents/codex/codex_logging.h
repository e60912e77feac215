#pragma once

#include <QLoggingCategory>

// Diagnostics of the Codex runner, printed under [CodexCLI]; CORVANE_CODEX_DEBUG=1 adds debug lines.
const QLoggingCategory &lcCodexCLI();
