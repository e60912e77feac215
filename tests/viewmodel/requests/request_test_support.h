#pragma once

// The features of the permission and plan requests, for their tests: virtual time, the real bridge
// folders in the scratch home, and the sends and cancels the requests make recorded instead of run.

#include "agents/claude/permission_bridge.h"
#include "built_features.h"
#include "model/send_message_request.h"
#include "test_ports.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

struct RequestPorts {
    TestPorts ports;
};

struct RequestFeatures : RequestPorts, Built<StreamFeatures> {
    RequestFeatures()
        : Built<StreamFeatures>(ports.services())
    { }

    const QList<SendMessageRequest> &sends = runCommands.sent;
    const QList<std::pair<QUuid, bool>> &cancels = runCommands.cancelled; // run, quietly

    QString root() const { return ports.bridge->rootFolder(); }

    // A running run of this window in the thread (or, with a context id, in that new chat).
    QUuid startRun(const QString &threadID, std::optional<QString> bridgeSession = std::nullopt,
        std::optional<QString> sessionID = std::nullopt, std::optional<QString> projectPath = std::nullopt)
    {
        const QUuid runID = QUuid::createUuid();
        AgentRunRecord record;
        record.id = record.runID = runID.toString(QUuid::WithoutBraces).toUpper();
        record.messageID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        record.status = AgentRunStatus::Running;
        record.startedAt = ports.clock->now();
        record.sessionID = sessionID;
        ::Run run;
        run.runID = runID;
        run.projectPath = projectPath;
        run.activeAgentRun = record;
        run.pendingRunSessionID = sessionID;
        run.sendTask = TaskHandle::start();
        run.permissionBridgeSessionID = bridgeSession;
        runs.registerRun(run);
        activity.startInThread(runID, threadID);
        return runID;
    }

    // The run's live record as `change` leaves it.
    void changeRecord(const QUuid &runID, const std::function<void(AgentRunRecord &)> &change)
    {
        AgentRunRecord record = *runs.run(runID)->activeAgentRun;
        change(record);
        runs.replaceRecord(runID, record);
    }

    // The run has ended and its clean-up took it out of the table.
    void endRun(const QUuid &runID)
    {
        activity.release(runID);
        runs.removeRun(runID);
    }

    void show(const QString &threadID) { conversation.setSelectedThreadID(threadID); }

    // The bridge announced a change: the read 90 ms later, with its file reads and previews.
    void readAfterNotification()
    {
        permissions.permissionBridgeNotificationReceived();
        ports.clock->advance(90ms);
        settleBackgroundWork();
    }

    NativePermissionBridgeRequest writeRequest(const QString &id, const QString &session, const QString &toolName,
        const std::optional<QString> &toolInput = std::nullopt, const QString &command = u"Bash ls"_s)
    {
        NativePermissionBridgeRequest request{ .id = id,
            .bridgeSessionID = session,
            .requestedToolName = toolName,
            .command = command,
            .toolInputJSON = toolInput,
            .createdAt = ports.clock->now() };
        EXPECT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest(request, root()));
        return request;
    }

    // The decision written for a request, when there is one.
    std::optional<QString> decision(const QString &session, const QString &id) const
    {
        QFile file(PermissionPromptBridge::permissionBridgeResponsePath(root(), session, id));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const auto parsed
            = PermissionPromptBridge::parsePermissionBridgeDecision(QJsonDocument::fromJson(file.readAll()).object());
        if (!parsed)
            return u"unreadable"_s;
        return toString(parsed->second);
    }
};
