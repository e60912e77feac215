#pragma once

#include "model/agent_run_record.h"

#include <QString>

// A run that was still running when the application ended (a crash, a kill) is closed when its
// record is read again: failed, with this reason as a Stderr entry of its log (and as its summary
// when it had none). Its card says so beside what it had answered.
namespace InterruptedRun {

QString reason();

// Failed, and closed for that reason.
bool wasInterrupted(const AgentRunRecord &record);

} // namespace InterruptedRun
