// The run table's owner: whether the window is generating follows the table.

#include "built_features.h"
#include "test_ports.h"

#include <functional>
#include <gtest/gtest.h>

// A run is at work while it has a task or its record still runs; every operation that changes
// either tells the window at once, whichever feature asked for it.
TEST(Runs, GeneratingFollowsTheRunsTasksAndRunningRecords)
{
    TestPorts ports;
    Built<StreamFeatures> window(ports.services());
    Runs &runs = window.runs;
    const auto entry = [](const QUuid &runID, bool withTask) {
        ::Run run;
        run.runID = runID;
        if (withTask)
            run.sendTask = TaskHandle::start();
        return run;
    };
    const auto record = [](const QUuid &runID, AgentRunStatus status) {
        AgentRunRecord running;
        running.id = running.runID = runID.toString(QUuid::WithoutBraces).toUpper();
        running.status = status;
        return running;
    };
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();

    const struct {
        const char *step;
        std::function<void()> change;
        bool generating;
    } steps[] = {
        { "an entry without a task or a record", [&] { runs.registerRun(entry(first, false)); }, false },
        { "its record begins",
            [&] { runs.beginRecord(first, record(first, AgentRunStatus::Running), std::nullopt, std::nullopt); },
            true },
        { "its task starts",
            [&] {
                runs.startTask(first, nullptr, RunTaskInputs{},
                    StreamBridge(std::nullopt, runs.run(first)->eventBuffer), [](const RunOutcome &) {});
            },
            true },
        { "its record is completed while the task lasts",
            [&] { runs.replaceRecord(first, record(first, AgentRunStatus::Completed)); }, true },
        { "its task reports its end", [&] { runs.endTask(first); }, false },
        { "its record runs again", [&] { runs.replaceRecord(first, record(first, AgentRunStatus::Running)); }, true },
        { "its finished record is adopted",
            [&] { runs.adoptFinalRecord(first, record(first, AgentRunStatus::Failed), std::nullopt); }, false },
        { "another run comes with its task", [&] { runs.registerRun(entry(second, true)); }, true },
        { "that task is cancelled", [&] { runs.cancelTask(second); }, false },
        { "a third run comes with its task", [&] { runs.registerRun(entry(QUuid::createUuid(), true)); }, true },
        { "the runs are torn down", [&] { runs.clear(); }, false },
    };
    for (const auto &step : steps) {
        step.change();
        EXPECT_EQ(window.activity.state().isAssistantGenerating.get(), step.generating) << step.step;
    }
    settleBackgroundWork();
}
