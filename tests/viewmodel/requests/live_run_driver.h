#pragma once

// Runs with the real `claude` against the loopback mock, for the live tests of the requests: a
// stand-in for the send pipeline (it carries out what the features' requests ask of the runs) that starts each send as
// a run of the engine (sendMessageStreaming on a thread of its own), with its entry in the run table, its event buffer
// and, in the ask and auto modes, a permission-bridge session served by the built `corvane`; at
// its end the run is finished and cleaned up the way run completion does it.

#include "agents/claude/claude_streaming_run.h"
#include "agents/claude/detail/claude_process_runner.h"
#include "built_features.h"
#include "cli_environment.h"
#include "model/send_message_request.h"
#include "test_environment.h"

#include <QFileInfo>
#include <QUuid>

#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

class LiveRunDriver final
{
public:
    struct Sent {
        SendMessageRequest request;
        QUuid runID;
        ToolPermissionMode mode;
        std::optional<QString> bridgeSessionID;
    };

    LiveRunDriver(Built<StreamFeatures> &features, const QString &program, const QProcessEnvironment &environment,
        const QString &threadID, const QString &projectPath)
        : m_features(features)
        , m_program(program)
        , m_environment(environment)
        , m_threadID(threadID)
        , m_projectPath(projectPath)
    {
        m_features.runCommands.forwardSend = [this](const SendMessageRequest &request) { send(request); };
        m_features.runCommands.forwardCancel
            = [](const QUuid &runID, bool) { ClaudeCLIService::terminateProcess(runID); };
    }

    ~LiveRunDriver()
    {
        m_features.runCommands.forwardSend = nullptr;
        m_features.runCommands.forwardCancel = nullptr;
        for (const Sent &sent : sent)
            ClaudeCLIService::terminateProcess(sent.runID);
        for (std::thread &thread : m_threads)
            thread.join();
    }

    QList<Sent> sent;
    int finishedRuns = 0;
    std::optional<QString> lastSessionID;

    // A send the requests ask for (a cancel they ask for ends the run's process).
    void send(const SendMessageRequest &request)
    {
        const ToolPermissionMode mode
            = request.permissionOverride.value_or(m_features.settings.state().selectedPermissionMode.get());
        const QUuid runID = QUuid::createUuid();
        AgentRunRecord record;
        record.id = record.runID = runID.toString(QUuid::WithoutBraces).toUpper();
        record.messageID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        record.status = AgentRunStatus::Running;
        record.startedAt = QDateTime::currentDateTimeUtc();
        record.sessionID = request.resumeSessionID;
        record.isPlanRun = mode == ToolPermissionMode::Plan;
        ::Run run;
        run.runID = runID;
        run.projectPath = request.projectPathOverride.value_or(m_projectPath);
        run.executionMode = request.executionMode;
        run.activeAgentRun = record;
        run.pendingRunSessionID = request.resumeSessionID;
        run.sendTask = TaskHandle::start();
        run.eventBuffer = m_features.runs.makeEventBuffer(runID);
        std::optional<QString> bridgeSessionID;
        if (usesPermissionBridge(mode))
            run.permissionBridgeSessionID = bridgeSessionID
                = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_features.runs.registerRun(run);
        m_features.activity.startInThread(runID, m_threadID);
        if (bridgeSessionID)
            m_features.permissions.schedulePermissionBridgeRefresh(std::chrono::milliseconds(90));
        sent.append({ request, runID, mode, bridgeSessionID });

        ClaudeCLIService::StreamingRunRequest engine;
        engine.prompt = request.prompt;
        engine.sessionID = request.resumeSessionID;
        engine.projectPath = *run.projectPath;
        engine.options.permissionMode = mode;
        engine.options.permissionBridgeSessionID = bridgeSessionID;
        for (const QString &name : m_environment.keys())
            engine.environmentOverrides.insert(name, m_environment.value(name));
        engine.runID = runID;
        QProcessEnvironment path;
        path.insert(u"PATH"_s, QFileInfo(m_program).absolutePath());
        const ClaudeCLIService::LocationContext location{ TestEnvironment::scratchHome(), path };
        const std::shared_ptr<StreamEventBuffer> buffer = run.eventBuffer;
        QPointer<QObject> window(&m_features.window);
        m_threads.emplace_back([this, engine, location, buffer, runID, mode, window] {
            const auto result = ClaudeCLIService::sendMessageStreaming(
                engine, [buffer](const ClaudeCLIService::StreamingEvent &event) { buffer->enqueue(event); }, location);
            const bool succeeded = result.has_value();
            buffer->finish([this, runID, mode, succeeded, window] {
                if (window)
                    finish(runID, mode, succeeded);
            });
        });
    }

private:
    // What run completion and the run's clean-up do with a run that ended.
    void finish(const QUuid &runID, ToolPermissionMode mode, bool succeeded)
    {
        Runs &runs = m_features.runs;
        const Run *run = runs.run(runID);
        if (!run)
            return;
        runs.endTask(runID);
        if (std::optional<AgentRunRecord> record = run->activeAgentRun) {
            record->status = succeeded ? AgentRunStatus::Completed : AgentRunStatus::Failed;
            record->finishedAt = QDateTime::currentDateTimeUtc();
            if (record->sessionID)
                lastSessionID = record->sessionID;
            runs.replaceRecord(runID, *record);
        }
        m_features.plans.schedulePlanImplementationIfNeeded(runID, mode);
        m_features.permissions.dropRunPermissionRequests(runID);
        runs.removeRun(runID);
        m_features.activity.release(runID);
        ++finishedRuns;
    }

    Built<StreamFeatures> &m_features;
    QString m_program;
    QProcessEnvironment m_environment;
    QString m_threadID;
    QString m_projectPath;
    std::vector<std::thread> m_threads;
};
