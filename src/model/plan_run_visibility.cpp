#include "model/plan_run_visibility.h"

using namespace Qt::StringLiterals;

bool isPlanLikeRunRecord(const AgentRunRecord &record)
{
    return record.isPlanRun || record.hadPlanQuestions
        || (record.planFilePath && !record.planFilePath->trimmed().isEmpty());
}

bool leavesWhenOvertaken(const AgentRunRecord &record)
{
    return record.planFilePath && !record.planFilePath->trimmed().isEmpty();
}

PlanRunVisibilityCache buildPlanRunVisibilityCache(const QList<ChatMessage> &messages)
{
    PlanRunVisibilityCache cache;
    struct Candidate {
        const AgentRunRecord *record;
        int index;
    };
    QList<Candidate> candidates;
    for (int index = 0; index < messages.size(); ++index) {
        const AgentRunRecord *run = messages.at(index).agentRun();
        if (!run)
            continue;
        cache.runMessageIndexByRunID.insert(run->runID, index);
        if (run->showsInlineChatDisplay && isPlanLikeRunRecord(*run))
            candidates.append({ run, index });
    }
    if (candidates.isEmpty())
        return cache;

    Candidate latest = candidates.first();
    for (const Candidate &candidate : std::as_const(candidates)) {
        if (candidate.record->startedAt > latest.record->startedAt
            || (candidate.record->startedAt == latest.record->startedAt && candidate.index > latest.index))
            latest = candidate;
    }
    for (const Candidate &candidate : std::as_const(candidates)) {
        if (candidate.record->runID != latest.record->runID)
            cache.supersededRunIDs.insert(candidate.record->runID);
    }

    const QDateTime latestStart = latest.record->startedAt;
    const int latestIndex = cache.runMessageIndexByRunID.value(latest.record->runID, latest.index);
    // Later, or within a millisecond and further down the conversation.
    const auto comesAfterLatest = [&](const AgentRunRecord &run) {
        if (run.startedAt > latestStart)
            return true;
        return std::abs(run.startedAt.msecsTo(latestStart)) <= 1
            && cache.runMessageIndexByRunID.value(run.runID) > latestIndex;
    };
    for (const ChatMessage &message : messages) {
        if (message.role == ChatMessage::Role::User) {
            if (message.timestamp && *message.timestamp > latestStart
                && message.text.toLower().contains("clarification answer"_L1)) {
                cache.supersededRunIDs.insert(latest.record->runID);
                break;
            }
            continue;
        }
        const AgentRunRecord *run = message.agentRun();
        if (!run || run->runID == latest.record->runID)
            continue;
        if ((run->status == AgentRunStatus::Running || isPlanLikeRunRecord(*run)) && comesAfterLatest(*run)) {
            cache.supersededRunIDs.insert(latest.record->runID);
            break;
        }
    }
    cache.latestPlanLikeRunID = latest.record->runID;
    return cache;
}
