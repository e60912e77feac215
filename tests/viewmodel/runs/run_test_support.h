#pragma once

// One streaming run in the run table of a test's features and the run's card on screen, for the
// tests of the streaming-event handler, the render throttle and the run-record saves.

#include "built_features.h"
#include "test_ports.h"

#include <QUuid>

using namespace Qt::StringLiterals;

inline QString upperID(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

struct StreamingRun {
    QUuid runID = QUuid::createUuid();
    QString messageID = upperID(QUuid::createUuid());

    // Adds the run's entry with a running record and shows its card after a user message.
    void start(StreamFeatures &features, std::optional<QString> sessionID = std::nullopt,
        AIProvider provider = AIProvider::Claude, std::optional<QString> projectPath = std::nullopt)
    {
        AgentRunRecord record;
        record.id = record.runID = upperID(runID);
        record.messageID = messageID;
        record.status = AgentRunStatus::Running;
        record.startedAt = features.services.clock->now();
        record.sessionID = sessionID;
        record.modelProvider = provider;
        Run run;
        run.runID = runID;
        run.provider = provider;
        run.projectPath = projectPath;
        run.activeAgentRun = record;
        run.agentRunMessageID = messageID;
        run.todoItems = QList<AgentTodoItem>();
        features.runs.registerRun(run);

        ChatMessage user;
        user.id = upperID(QUuid::createUuid());
        user.role = ChatMessage::Role::User;
        user.text = u"Please do it."_s;
        ChatMessage card;
        card.id = messageID;
        card.displayKind = ChatMessage::AgentRun{ record };
        features.messages.show({ user, card });
    }

    const AgentRunRecord &record(StreamFeatures &features) const { return *features.runs.run(runID)->activeAgentRun; }

    void handle(StreamFeatures &features, ClaudeCLIService::StreamingEvent::Value event) const
    {
        features.runs.handleStreamingEvent(runID, { std::move(event) }, std::nullopt);
    }
};
