#include "viewmodel/status/status_view_model.h"

#include "model/ai_provider.h"
#include "model/claude_model_option.h"
#include "model/raw_enum.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/status/status_queries.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/usage/usage.h"

StatusViewModel::StatusViewModel(const Conversation &shown, const Messages &messages, const RunActivity &activity,
    const Threads &threads, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // What the answers read that the state publishes; the rest is announced through announceChange().
    const auto changed = [this] { announceChange(); };
    const ConversationState &conversation = shown.state();
    connect(&messages, &Messages::changed, this, changed);
    conversation.selectedThreadID.addListener(changed);
    conversation.loadingThreadID.addListener(changed);
    conversation.isComposingNewThread.addListener(changed);
    conversation.activeComposingContextID.addListener(changed);
    activity.state().activeThreadIDs.addListener(changed);
    activity.state().isAssistantGenerating.addListener(changed);
    activity.state().unseenCompletedThreadIDs.addListener(changed);
    threads.state().folders.addListener(changed);
    conversation.pendingSidebarThreads.addListener(changed);
    const auto modelChanged = [this] {
        Q_EMIT selectedModelOptionChanged();
        announceChange();
    };
    settings.state().selectedModelID.addListener(modelChanged);
    settings.state().availableModels.addListener(modelChanged);
}

void StatusViewModel::attach(const StatusQueries &queries, SourceControl &git, Usage &usage)
{
    m_queries = &queries;
    m_git = &git;
    m_usageFeature = &usage;
}

void StatusViewModel::announceChange()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

QVariantMap StatusViewModel::selectedModelOption() const
{
    const ClaudeModelOption &option = m_settings.selectedModelOption();
    return { { QStringLiteral("id"), option.id }, { QStringLiteral("label"), option.label },
        { QStringLiteral("detail"), option.detail }, { QStringLiteral("cliArgument"), option.cliArgument },
        { QStringLiteral("provider"), rawValue(providerForModelID(option.id)) } };
}

bool StatusViewModel::isThreadBusy(const QString &threadID) const
{
    return m_queries->isThreadBusy(threadID);
}

void StatusViewModel::refreshGitState()
{
    m_git->refreshGitState();
}

void StatusViewModel::requestUsageRefresh(bool includeCost, bool fresh)
{
    m_usageFeature->requestRefresh(includeCost, fresh);
}
