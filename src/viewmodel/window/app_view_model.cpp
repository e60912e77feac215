#include "viewmodel/window/app_view_model.h"

#include "platform/clock.h"
#include "viewmodel/window/app_view_model_peers.h"

#include <QPointer>

AppViewModel::AppViewModel(QObject *parent)
    : AppViewModel(Services::production(), parent)
{ }

AppViewModel::AppViewModel(Services services, QObject *parent)
    : QObject(parent)
    , m_features(std::move(services), m_otherWindows, *this)
{
    AppViewModelPeers::shared().registerPeer(this);
}

// The features go with the window: they stop what would outlive it and keep what its runs
// streamed so far.
AppViewModel::~AppViewModel() = default;

PeerWindow AppViewModel::peerWindow()
{
    return PeerWindow{ .window = this,
        .object = this,
        .conversation = &m_features.conversation,
        .messages = &m_features.messages,
        .activity = &m_features.activity,
        .runs = &m_features.runs,
        .requests = &m_features.requests,
        .views = &m_features.views,
        .threads = &m_features.threads };
}

std::optional<QUuid> AppViewModel::runIDForThread(const QString &threadID) const
{
    return m_features.context.runIDForThread(threadID);
}

const RunTableState &AppViewModel::runTable() const
{
    return m_features.runs.state();
}

void AppViewModel::cancelRun(const QUuid &runID, bool quietly)
{
    m_features.cleanup.cancelRun(runID, quietly);
}

void AppViewModel::interruptRunForNextMessage(const QUuid &runID)
{
    m_features.cleanup.cancelRun(runID, true, RunCleanupController::CancelNote::NextMessage);
}

void AppViewModel::answerPermissionRequest(const QString &requestID, AgentApprovalChoice choice)
{
    m_features.permissions.answerPermissionRequest(requestID, choice);
}

void AppViewModel::answerPlanQuestion(const QString &requestID, const QString &answer)
{
    m_features.plans.answerPlanQuestion(requestID, answer);
}

void AppViewModel::dismissPlanInputRequest(const QString &requestID)
{
    m_features.plans.dismissPlanInputRequest(requestID);
}

Clock &AppViewModel::clock() const
{
    return m_features.services.clock ? *m_features.services.clock : Clock::system();
}

QDateTime AppViewModel::now() const
{
    return clock().now();
}

ChatDeckInputs AppViewModel::chatDeckInputs()
{
    return m_features.chatDeckInputs();
}

TranscriptViewInputs AppViewModel::transcriptViewInputs()
{
    return { m_features.messages, m_features.conversation, m_features.threads, m_features.runs, m_features.subagents,
        m_features.runViews, m_features.subagentConversations, m_features.session, *m_features.services.clipboard };
}

NewChatStageInputs AppViewModel::newChatStageInputs()
{
    return { m_features.settings, m_features.composer, m_features.conversation, m_features.threads };
}

AccountsInputs AppViewModel::accountsInputs()
{
    return { m_features.session, m_features.auth, m_features.startup, m_features.providerSettings, m_features.settings,
        m_features.composer, m_features.usage };
}

void AppViewModel::startUp()
{
    m_features.startup.startUp();
}

void AppViewModel::openClaudeLogin()
{
    m_features.auth.openClaudeLogin();
}

void AppViewModel::checkClaudeAuthentication()
{
    m_features.auth.checkClaudeAuthentication();
}

void AppViewModel::logoutClaude()
{
    m_features.auth.logoutClaude([self = QPointer(this)] {
        if (self)
            Q_EMIT self->claudeLogoutFinished();
    });
}

void AppViewModel::startCodexTerminalLogin()
{
    m_features.auth.startCodexTerminalLogin();
}

void AppViewModel::holdOneShotsUntilShellDrawn()
{
    m_features.session.holdOneShots();
}

void AppViewModel::markShellDrawn()
{
    m_features.session.releaseOneShots();
}

void AppViewModel::beginCodexConnectionCheck()
{
    m_features.auth.beginCodexConnectionCheck();
}

void AppViewModel::recheckSignInsOnActivation()
{
    m_features.auth.recheckSignInsOnActivation();
}

void AppViewModel::openNewWindow()
{
    AppViewModelPeers::shared().requestNewWindow();
}
