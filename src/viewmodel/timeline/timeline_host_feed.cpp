#include "viewmodel/timeline/timeline_host_feed.h"

#include "model/plan_run_visibility.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/flows/runs_view_model.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/clipboard.h"
#include "viewmodel/session/session.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QSet>

TimelineHostFeed::TimelineHostFeed(AppViewModel &viewModel, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_host(viewModel.clock())
{
    const TranscriptViewInputs window = m_viewModel.transcriptViewInputs();
    connect(&window.messages, &Messages::changed, this, &TimelineHostFeed::syncRuns);
    // A subagent thread listed anew, or a subagent file read since, may belong to a shown run.
    const auto readSpawnedAgain = [this] {
        m_spawnedSubagents.forget();
        syncRuns();
    };
    connect(&window.threads, &Threads::threadListLoaded, this, readSpawnedAgain);
    connect(&window.subagents.files(), &SubagentFileReader::filesRead, this, readSpawnedAgain);
    connect(&m_host, &TimelineHost::runFileDiffRequested, this,
        [this](const QString &runID, const QString &path, const QString &baselineRef, const QString &finalRef) {
            m_viewModel.git()->loadRunFileDiff(runID, path, baselineRef, finalRef);
        });
    connect(&m_host, &TimelineHost::statusReported, this,
        [this](const QString &text) { m_viewModel.transcriptViewInputs().session.showStatus(text); });
    ConversationViewModel *conversation = m_viewModel.conversation();
    connect(m_viewModel.runs(), &RunsViewModel::activeThreadIDsChanged, this, &TimelineHostFeed::syncRuns);
    connect(conversation, &ConversationViewModel::selectedThreadIDChanged, this, &TimelineHostFeed::syncThread);
    connect(conversation, &ConversationViewModel::isComposingNewThreadChanged, this, &TimelineHostFeed::syncThread);
    connect(&window.conversation, &Conversation::projectContextChanged, this, &TimelineHostFeed::syncThread);
    connect(m_viewModel.git(), &GitViewModel::runDiffsChanged, this, &TimelineHostFeed::syncDiffs);
    syncRuns();
    syncThread();
    syncDiffs();
    m_host.setClipboardWriter(
        [this](const QString &text) { return m_viewModel.transcriptViewInputs().clipboard.write(text); });
}

TimelineHostFeed::~TimelineHostFeed() = default;

void TimelineHostFeed::syncRuns()
{
    const TranscriptViewInputs window = m_viewModel.transcriptViewInputs();
    // A run is live while the window still holds its task.
    QSet<QString> liveRunIDs;
    for (const Run &run : window.runs.state().runs) {
        if (run.activeAgentRun)
            liveRunIDs.insert(run.activeAgentRun->runID);
    }
    m_host.setLiveRunIDs(liveRunIDs);
    const QList<ChatMessage> &messages = window.messages.list();
    QHash<QString, QList<RunTimeline::SpawnedSubagentEntry>> spawnedByRunID;
    const QHash<QString, QList<SpawnedSubagentInfo>> spawned = m_spawnedSubagents.byRunID(window, messages);
    for (auto entry = spawned.cbegin(); entry != spawned.cend(); ++entry) {
        QList<RunTimeline::SpawnedSubagentEntry> &listed = spawnedByRunID[entry.key()];
        for (const SpawnedSubagentInfo &info : entry.value())
            listed.append(SpawnedSubagentLookup::timelineEntry(info));
    }
    m_host.setSpawnedSubagents(spawnedByRunID);
    const PlanRunVisibilityCache plans = buildPlanRunVisibilityCache(messages);
    m_host.setPlanRunVisibility(plans.latestPlanLikeRunID, plans.supersededRunIDs);
}

void TimelineHostFeed::syncThread()
{
    const TranscriptViewInputs window = m_viewModel.transcriptViewInputs();
    m_host.setSelectedThreadID(window.conversation.state().selectedThreadID.get());
    m_host.setPlanFileFolders({}, window.conversation.currentProjectPath(), PlanRequestController::plansFolder());
}

void TimelineHostFeed::syncDiffs()
{
    const GitViewModel &git = *m_viewModel.git();
    m_host.setRunDiffs(git.runDiffLinesByKey(), git.runDiffLoadingKeys());
}
