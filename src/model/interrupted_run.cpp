#include "model/interrupted_run.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace InterruptedRun {

QString reason()
{
    return u"Interrupted: Corvane ended before this run finished."_s;
}

bool wasInterrupted(const AgentRunRecord &record)
{
    if (record.status != AgentRunStatus::Failed)
        return false;
    const QString text = reason();
    return std::any_of(record.logEntries.cbegin(), record.logEntries.cend(),
        [&](const AgentRunLogEntry &entry) { return entry.kind == AgentRunLogKind::Stderr && entry.text == text; });
}

} // namespace InterruptedRun
