#include "viewmodel/runs/run_persistence_controller.h"

#include "model/logging_category.h"
#include "platform/clock.h"
#include "storage/agent_run_store.h"
#include "viewmodel/runs/run_table_state.h"
#include "viewmodel/services/services.h"

#include <chrono>

CORVANE_LOGGING_CATEGORY(lcRunPersistence, "RunPersistence", "CORVANE_VIEWMODEL_DEBUG")

namespace {

constexpr std::chrono::milliseconds saveDelay{ 650 };

// The key the record is stored under; none when it would name no file of the store.
std::optional<QString> storeKey(const AgentRunRecord &record)
{
    if (!record.sessionID)
        return std::nullopt;
    const QString key = record.sessionID->trimmed();
    if (key.isEmpty())
        return std::nullopt;
    if (!AgentRunStore::isValidKey(key)) {
        qCWarning(lcRunPersistence) << "not saving run" << record.runID << "under a session id that is no store key";
        return std::nullopt;
    }
    return key;
}

} // namespace

RunPersistenceController::RunPersistenceController(RunTableState &state, const Services &services, QObject *window)
    : m_state(state)
    , m_services(services)
    , m_window(window)
{ }

void RunPersistenceController::scheduleAgentRunPersistence(const QUuid &runID, bool immediate)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end() || !run->activeAgentRun || !storeKey(*run->activeAgentRun))
        return;
    if (immediate) {
        run->pendingPersistenceTask.cancel();
        run->pendingPersistenceTask = {};
        save(runID);
        return;
    }
    if (run->pendingPersistenceTask)
        return; // the pending save takes this change with it
    TaskHandle task = TaskHandle::start();
    task.waitOn(m_services.clock->singleShot(saveDelay, m_window, [this, runID, task]() mutable {
        const auto current = m_state.runs.find(runID);
        if (task.isCancelled() || current == m_state.runs.end() || !(current->pendingPersistenceTask == task))
            return;
        current->pendingPersistenceTask = {};
        task.finish();
        save(runID);
    }));
    run->pendingPersistenceTask = task;
}

void RunPersistenceController::save(const QUuid &runID)
{
    const auto run = m_state.runs.constFind(runID);
    if (run == m_state.runs.cend() || !run->activeAgentRun || !m_services.agentRunStore)
        return;
    if (const std::optional<QString> key = storeKey(*run->activeAgentRun))
        m_services.agentRunStore->upsert(*run->activeAgentRun, *key);
}
