#pragma once

#include <QObject>

#include <functional>
#include <memory>

class CodexCLIPort;
class Usage;
class Clock;

// The Codex part of a usage refresh: the plan's rate limits read through `codex` on a worker
// thread (a short-lived app server, within its time limit), then handed to `usage` on the GUI
// thread while the window lives; `finished` runs after that, whatever was read.
void refreshCodexRateLimits(Usage &usage, std::shared_ptr<CodexCLIPort> codex, const Clock &clock,
    const QObject *window, std::function<void()> finished);
