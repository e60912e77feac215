#pragma once

#include "model/agent_run_record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// A run record built entry by entry for tests: run id "RUN-1" unless given, started at `origin`,
// each log entry ("E000", "E001", ...) one second after the one before.
struct RunRecordBuilder {
    static inline const QDateTime origin = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

    AgentRunRecord record;

    explicit RunRecordBuilder(
        AgentRunStatus status = AgentRunStatus::Completed, const QString &runID = QStringLiteral("RUN-1"))
    {
        record.id = QStringLiteral("REC-") + runID;
        record.runID = runID;
        record.messageID = QStringLiteral("MSG-") + runID;
        record.status = status;
        record.startedAt = origin;
    }
    RunRecordBuilder &log(AgentRunLogKind kind, const QString &text)
    {
        const qsizetype n = record.logEntries.size();
        record.logEntries.append(
            { QStringLiteral("E%1").arg(n, 3, 10, QChar(u'0')), origin.addSecs(n + 1), kind, text, std::nullopt });
        return *this;
    }
    RunRecordBuilder &milestones(const QStringList &texts)
    {
        for (const QString &text : texts)
            log(AgentRunLogKind::Milestone, text);
        return *this;
    }
};
