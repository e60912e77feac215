#include "viewmodel/status/status_view_model.h"

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/status/status_queries.h"
#include "viewmodel/status/view_conveniences.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/usage/usage.h"

namespace {

QUuid contextOf(const QString &text)
{
    return QUuid::fromString(text);
}

QString tintName(const std::optional<ReasoningEnergyTint> &tint)
{
    return tint ? rawValue(*tint) : QString();
}

QVariant optionalValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

PendingSidebarThread rowOf(const QString &contextID)
{
    PendingSidebarThread row;
    row.composingContextID = contextOf(contextID);
    return row;
}

} // namespace

StatusViewModel::StatusViewModel(const Conversation &shown, const Messages &messages, const RunActivity &activity,
    const Threads &threads, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_threads(threads)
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

void StatusViewModel::attach(
    const StatusQueries &queries, ViewConveniences &conveniences, SourceControl &git, Usage &usage)
{
    m_queries = &queries;
    m_conveniences = &conveniences;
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
    const ClaudeModelOption &option = m_queries->selectedModelOption();
    return { { QStringLiteral("id"), option.id }, { QStringLiteral("label"), option.label },
        { QStringLiteral("detail"), option.detail }, { QStringLiteral("cliArgument"), option.cliArgument },
        { QStringLiteral("provider"), rawValue(providerForModelID(option.id)) } };
}

QStringList StatusViewModel::providersForComposingContext(const QString &contextID) const
{
    QStringList providers;
    for (const AIProvider provider : m_queries->providersForComposingContext(contextOf(contextID)))
        providers.append(rawValue(provider));
    return providers;
}

QVariant StatusViewModel::messagePreviewForComposingContext(const QString &contextID) const
{
    const auto preview = m_queries->messagePreviewForComposingContext(contextOf(contextID));
    if (!preview)
        return {};
    return QVariantMap{ { QStringLiteral("text"), preview->text },
        { QStringLiteral("sentAt"), preview->sentAt ? QVariant(*preview->sentAt) : QVariant() } };
}

QStringList StatusViewModel::imagePathsForComposingContext(const QString &contextID) const
{
    return m_queries->imagePathsForComposingContext(contextOf(contextID));
}

QStringList StatusViewModel::imagePathsForThread(const QString &threadID) const
{
    return m_queries->imagePathsForThread(threadID);
}

int StatusViewModel::messageCountForThread(const QString &threadID) const
{
    return int(m_queries->messageCountForThread(threadID));
}

bool StatusViewModel::hasMessagesForThread(const QString &threadID) const
{
    return m_queries->hasMessagesForThread(threadID);
}

int StatusViewModel::messageCountForComposingContext(const QString &contextID) const
{
    return int(m_queries->messageCountForComposingContext(contextOf(contextID)));
}

bool StatusViewModel::hasPendingRunForComposingContext(const QString &contextID) const
{
    return m_queries->hasPendingRunForComposingContext(contextOf(contextID));
}

bool StatusViewModel::hasPendingPlanRequestForThread(const QString &threadID) const
{
    return m_queries->hasPendingPlanRequestForThread(threadID);
}

bool StatusViewModel::hasPendingPlanRequestForComposingContext(const QString &contextID) const
{
    return m_queries->hasPendingPlanRequestForPendingThread(rowOf(contextID));
}

bool StatusViewModel::hasPendingPermissionRequestForThread(const QString &threadID) const
{
    return m_queries->hasPendingPermissionRequestForThread(threadID);
}

bool StatusViewModel::hasPendingPermissionRequestForComposingContext(const QString &contextID) const
{
    return m_queries->hasPendingPermissionRequestForPendingThread(rowOf(contextID));
}

bool StatusViewModel::isThreadBusy(const QString &threadID) const
{
    return m_queries->isThreadBusy(threadID);
}

bool StatusViewModel::isComposingContextActive(const QString &contextID) const
{
    return m_queries->isPendingThreadActive(rowOf(contextID));
}

QString StatusViewModel::runEnergyTintForThread(const QString &threadID) const
{
    return tintName(m_queries->runEnergyTintForThread(threadID));
}

QString StatusViewModel::runEnergyTintForComposingContext(const QString &contextID) const
{
    return tintName(m_queries->runEnergyTintForComposingContext(contextOf(contextID)));
}

QVariant StatusViewModel::runActivityIntensityForThread(const QString &threadID) const
{
    return optionalValue(m_conveniences->runActivityIntensityForThread(threadID));
}

QVariant StatusViewModel::runActivityIntensityForComposingContext(const QString &contextID) const
{
    return optionalValue(m_conveniences->runActivityIntensityForComposingContext(contextOf(contextID)));
}

QVariant StatusViewModel::unseenCompletionDateForThread(const QString &threadID) const
{
    const auto date = m_conveniences->unseenCompletionDateForThread(threadID);
    return date ? QVariant(*date) : QVariant();
}

QString StatusViewModel::projectPathForThread(const QString &threadID) const
{
    return m_conveniences->projectPathForThread(threadID).value_or(QString());
}

int StatusViewModel::chatImageRevision(const QString &threadID) const
{
    return m_threads.state().chatImageRevisions.value(threadID);
}

void StatusViewModel::refreshThreadPreviewImagePaths(const QString &threadID)
{
    m_conveniences->refreshThreadPreviewImagePaths(threadID);
}

void StatusViewModel::refreshGitState()
{
    m_git->refreshGitState();
}

void StatusViewModel::requestUsageRefresh(bool includeCost, bool fresh)
{
    m_usageFeature->requestRefresh(includeCost, fresh);
}

int StatusViewModel::addComposerAttachments(const QList<QUrl> &urls)
{
    return m_conveniences->addComposerAttachments(urls);
}
