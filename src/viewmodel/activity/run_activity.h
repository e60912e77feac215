#pragma once

#include "viewmodel/runs/run_table_state.h"

// Whether any run of the window is at work: a run task exists, or a record is still running.
bool hasActiveRuns(const RunTableState &runs);

// isAssistantGenerating follows hasActiveRuns; written only when it changes.
void updateIsAssistantGenerating(RunTableState &runs);
