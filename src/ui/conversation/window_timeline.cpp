#include "ui/conversation/window_timeline.h"

#include "runs/plan_run_visibility.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/run_control/runs_view_model.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/clipboard.h"
#include "viewmodel/session/session.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QSet>

WindowTimeline::WindowTimeline(QObject *parent)
    : QObject(parent)
{ }

WindowTimeline::~WindowTimeline() = default;

void WindowTimeline::setViewModel(AppViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_viewModel = viewModel;
    m_host.reset();
    m_spawnedSubagents.forget();
    if (m_viewModel) {
        m_host = std::make_unique<TimelineHost>(m_viewModel->clock());
        const TranscriptViewInputs window = m_viewModel->transcriptViewInputs();
        m_connections.append(connect(&window.messages, &Messages::changed, this, &WindowTimeline::syncRuns));
        // A subagent thread listed anew, or a subagent file read since, may belong to a shown run.
        const auto readSpawnedAgain = [this] {
            m_spawnedSubagents.forget();
            syncRuns();
        };
        m_connections.append(connect(&window.threads, &Threads::threadListLoaded, this, readSpawnedAgain));
        m_connections.append(
            connect(&window.subagents.files(), &SubagentFileReader::filesRead, this, readSpawnedAgain));
        m_connections.append(connect(m_host.get(), &TimelineHost::runFileDiffRequested, this,
            [this](const QString &runID, const QString &path, const QString &baselineRef, const QString &finalRef) {
                if (!m_viewModel)
                    return;
                m_viewModel->git()->loadRunFileDiff(runID, path, baselineRef, finalRef);
            }));
        m_connections.append(connect(m_host.get(), &TimelineHost::statusReported, this, [this](const QString &text) {
            if (m_viewModel)
                m_viewModel->transcriptViewInputs().session.showStatus(text);
        }));
        ConversationViewModel *conversation = m_viewModel->conversation();
        m_connections.append(
            connect(m_viewModel->runs(), &RunsViewModel::activeThreadIDsChanged, this, &WindowTimeline::syncRuns));
        m_connections.append(
            connect(conversation, &ConversationViewModel::selectedThreadIDChanged, this, &WindowTimeline::syncThread));
        m_connections.append(connect(
            conversation, &ConversationViewModel::isComposingNewThreadChanged, this, &WindowTimeline::syncThread));
        m_connections.append(
            connect(&window.conversation, &Conversation::projectContextChanged, this, &WindowTimeline::syncThread));
        m_connections.append(
            connect(m_viewModel->git(), &GitViewModel::runDiffsChanged, this, &WindowTimeline::syncDiffs));
        syncRuns();
        syncThread();
        syncDiffs();
        // The view model may go before the host: a copy then fails.
        m_host->setClipboardWriter([this](const QString &text) {
            return m_viewModel && m_viewModel->transcriptViewInputs().clipboard.write(text);
        });
    }
    Q_EMIT hostChanged();
}

void WindowTimeline::syncRuns()
{
    if (!m_viewModel || !m_host)
        return;
    const TranscriptViewInputs window = m_viewModel->transcriptViewInputs();
    // A run is live while the window still holds its task.
    QSet<QString> liveRunIDs;
    for (const Run &run : window.runs.state().runs) {
        if (run.activeAgentRun)
            liveRunIDs.insert(run.activeAgentRun->runID);
    }
    m_host->setLiveRunIDs(liveRunIDs);
    const QList<ChatMessage> &messages = window.messages.list();
    QHash<QString, QList<RunTimeline::SpawnedSubagentEntry>> spawnedByRunID;
    const QHash<QString, QList<SpawnedSubagentInfo>> spawned = m_spawnedSubagents.byRunID(window, messages);
    for (auto entry = spawned.cbegin(); entry != spawned.cend(); ++entry) {
        QList<RunTimeline::SpawnedSubagentEntry> &listed = spawnedByRunID[entry.key()];
        for (const SpawnedSubagentInfo &info : entry.value())
            listed.append(SpawnedSubagentLookup::timelineEntry(info));
    }
    m_host->setSpawnedSubagents(spawnedByRunID);
    const PlanRunVisibilityCache plans = buildPlanRunVisibilityCache(messages);
    m_host->setPlanRunVisibility(plans.latestPlanLikeRunID, plans.supersededRunIDs);
}

void WindowTimeline::syncThread()
{
    if (!m_viewModel || !m_host)
        return;
    m_host->setSelectedThreadID(m_viewModel->transcriptViewInputs().conversation.state().selectedThreadID.get());
    m_host->setPlanFileFolders({}, m_viewModel->transcriptViewInputs().conversation.currentProjectPath(),
        PlanRequestController::plansFolder());
}

void WindowTimeline::syncDiffs()
{
    if (!m_viewModel || !m_host)
        return;
    const GitViewModel &git = *m_viewModel->git();
    m_host->setRunDiffs(git.runDiffLinesByKey(), git.runDiffLoadingKeys());
}
