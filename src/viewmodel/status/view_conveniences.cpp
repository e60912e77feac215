#include "viewmodel/status/view_conveniences.h"

#include "messages/chat_attachment_image_cache.h"
#include "model/logging_category.h"
#include "storage/attachment_file_store.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/peers/window_peers.h"
#include "viewmodel/runs/context/message_views.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/threads/chat_preview_image_catalog.h"
#include "viewmodel/threads/threads.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

CORVANE_LOGGING_CATEGORY(lcCorvaneAttachment, "CorvaneAttachment", "CORVANE_VIEWMODEL_DEBUG")

QList<ChatMessage> previewTail(const QList<ChatMessage> &messages)
{
    return messages.size() > ViewConveniences::previewWindow ? messages.last(ViewConveniences::previewWindow)
                                                             : messages;
}

// A thumbnail of an image file; none for other files (the composer shows their kind instead).
std::shared_ptr<QImage> thumbnailOf(const QString &path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return nullptr;
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 256 || size.height() > 256))
        reader.setScaledSize(size.scaled(256, 256, Qt::KeepAspectRatio));
    QImage image = reader.read();
    return image.isNull() ? nullptr : std::make_shared<QImage>(std::move(image));
}

} // namespace

double energyIntensity(ClaudeEffort effort)
{
    switch (effort) {
    case ClaudeEffort::Low:
        return 1.0;
    case ClaudeEffort::Medium:
        return 1.4;
    case ClaudeEffort::High:
        return 1.8;
    case ClaudeEffort::Xhigh:
        return 2.2;
    case ClaudeEffort::Max:
        return 2.6;
    case ClaudeEffort::Ultra:
        return 3.0;
    case ClaudeEffort::Ultracode:
        return 3.2;
    }
    return 1.8;
}

ViewConveniences::ViewConveniences(const Conversation &conversation, Threads &threads, const RunActivity &activity,
    const Runs &runs, const Messages &messages, const Services &services, ComposerController &composer,
    const MessageViews &views, const WindowPeers &peers, ThreadMetadata &metadata, QObject *window)
    : m_conversation(conversation)
    , m_threads(threads)
    , m_activity(activity)
    , m_runs(runs)
    , m_messages(messages)
    , m_services(services)
    , m_composer(composer)
    , m_views(views)
    , m_peers(peers)
    , m_metadata(metadata)
    , m_window(window)
    , m_imageCatalog(std::make_shared<ChatPreviewImageCatalog>(services.transcripts))
{ }

ViewConveniences::~ViewConveniences() = default;

int ViewConveniences::addComposerAttachments(const QList<QUrl> &urls)
{
    QList<AttachmentItem> items;
    for (const QUrl &given : urls) {
        const QUrl url = given.adjusted(QUrl::NormalizePathSegments);
        if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isDir())
            continue;
        const auto preserved = AttachmentFileStore::preserveAttachment(url);
        if (!preserved) {
            qCWarning(lcCorvaneAttachment).noquote() << u"Could not preserve %1: %2"_s.arg(
                url.toLocalFile(), AttachmentFileStore::userMessage(preserved.error()));
            continue;
        }
        items.append({ QUuid::createUuid(), QUrl::fromLocalFile(*preserved), thumbnailOf(*preserved) });
    }
    if (!items.isEmpty())
        m_composer.appendAttachments(items);
    return int(items.size());
}

std::optional<AgentRunRecord> ViewConveniences::runningAgentRunRecord(const std::optional<QUuid> &runID) const
{
    return runningAgentRunRecord(m_runs.state(), runID);
}

std::optional<ReasoningEnergyTint> ViewConveniences::runEnergyTint(const std::optional<QUuid> &runID) const
{
    return runEnergyTint(m_runs.state(), runID);
}

std::optional<double> ViewConveniences::runEnergyIntensity(const std::optional<QUuid> &runID) const
{
    return runEnergyIntensity(m_runs.state(), runID);
}

std::optional<AgentRunRecord> ViewConveniences::runningAgentRunRecord(
    const RunTableState &runs, const std::optional<QUuid> &runID)
{
    if (!runID)
        return std::nullopt;
    const auto run = runs.runs.constFind(*runID);
    if (run == runs.runs.constEnd() || !run->activeAgentRun || run->activeAgentRun->status != AgentRunStatus::Running)
        return std::nullopt;
    return run->activeAgentRun;
}

std::optional<ReasoningEnergyTint> ViewConveniences::runEnergyTint(
    const RunTableState &runs, const std::optional<QUuid> &runID)
{
    const std::optional<AgentRunRecord> record = runningAgentRunRecord(runs, runID);
    if (!record)
        return std::nullopt;
    if (record->reasoningTint == u"blue"_s)
        return ReasoningEnergyTint::Blue;
    if (record->reasoningTint == u"purple"_s)
        return ReasoningEnergyTint::Purple;
    if (const auto effort = parseClaudeEffort(record->reasoningLabel.value_or(QString())))
        return energyTint(*effort);
    return std::nullopt;
}

std::optional<double> ViewConveniences::runEnergyIntensity(const RunTableState &runs, const std::optional<QUuid> &runID)
{
    const std::optional<AgentRunRecord> record = runningAgentRunRecord(runs, runID);
    if (!record)
        return std::nullopt;
    if (const auto effort = parseClaudeEffort(record->reasoningLabel.value_or(QString())))
        return energyIntensity(*effort);
    if (record->reasoningTint == u"blue"_s)
        return 1.0;
    if (record->reasoningTint == u"purple"_s)
        return 3.2;
    return 1.8;
}

std::optional<double> ViewConveniences::runActivityIntensityForThread(const QString &threadID) const
{
    // The owner answers for its own run.
    if (const std::optional<PeerWindow> owner = m_peers.peerWindowRunningThread(threadID))
        return runEnergyIntensity(owner->runs->state(), owner->views->runIDForThread(threadID));
    return runEnergyIntensity(m_views.runIDForThread(threadID));
}

std::optional<double> ViewConveniences::runActivityIntensityForComposingContext(const QUuid &contextID) const
{
    const auto &pending = m_activity.state().pendingRunByComposingContext;
    const auto run = pending.constFind(contextID);
    return run == pending.constEnd() ? std::nullopt : runEnergyIntensity(*run);
}

QList<ChatMessage> ViewConveniences::displayMessagesForThread(const QString &threadID) const
{
    const ConversationState &conversation = m_conversation.state();
    const QList<ChatMessage> source = conversation.selectedThreadID.get() == threadID && !m_messages.list().isEmpty()
        ? m_messages.list()
        : m_conversation.cache().cachedMessagesByThreadID.value(threadID);
    return previewTail(m_views.overlayInFlightRunMessages(previewTail(source), threadID));
}

QList<ChatMessage> ViewConveniences::displayMessagesForComposingContext(const QUuid &contextID) const
{
    const ConversationState &conversation = m_conversation.state();
    QList<ChatMessage> messages = previewTail(
        conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get() == contextID
            ? m_messages.list()
            : conversation.composingMessagesByContext.value(contextID));
    const auto &pending = m_activity.state().pendingRunByComposingContext;
    if (const auto run = pending.constFind(contextID); run != pending.constEnd())
        messages = previewTail(m_views.applyActiveRunRecordToMessages(messages, *run));
    return messages;
}

std::optional<QDateTime> ViewConveniences::unseenCompletionDateForThread(const QString &threadID) const
{
    if (!m_activity.state().unseenCompletedThreadIDs.get().contains(threadID))
        return std::nullopt;
    const auto &dates = m_activity.state().completionDatesByThreadID;
    const auto date = dates.constFind(threadID);
    return date == dates.constEnd() ? std::nullopt : std::optional(*date);
}

void ViewConveniences::refreshThreadPreviewImagePaths(const QString &threadID)
{
    const std::optional<ClaudeThreadSummary> thread = m_threads.threadSummaryForID(threadID);
    if (!thread)
        return;
    QList<ClaudeThreadSummary> threads{ *thread };
    threads.append(m_threads.predecessorThreadSummaries(*thread));
    const TaskHandle task = TaskHandle::start();
    BackgroundJob::run(
        m_window, [catalog = m_imageCatalog, threads, task] { return catalog->latestImagePaths(threads, task); },
        [this, threadID, task](QStringList paths) {
            if (!task.isCancelled() && m_threads.setChatImagePaths(threadID, paths) && announceChange)
                announceChange();
        });
}

ThreadMessagesLoadResult ViewConveniences::loadFullThreadMessages(const ClaudeThreadSummary &thread) const
{
    return m_services.transcripts->loadThreadMessages(
        thread, ClaudeStorageService::ThreadMessageLoadOptions::complete());
}

void ViewConveniences::loadSubagentConversation(const QString &threadID, std::function<void(QList<ChatMessage>)> done)
{
    const std::optional<ClaudeThreadSummary> thread = m_threads.threadSummaryForID(threadID);
    if (!thread || thread->kind != ClaudeThreadKind::Subagent)
        return done({});
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    // Labelled on the worker from a copy of the thread's entry; promoted matches are stored here.
    BackgroundJob::run(
        m_window,
        [transcripts, thread = *thread, labels = m_metadata.entry(threadID)] {
            return ThreadMetadata::present(
                transcripts->loadThreadMessages(thread, ClaudeStorageService::ThreadMessageLoadOptions::complete())
                    .messages,
                labels);
        },
        [this, threadID, done = std::move(done)](ThreadMetadata::Presented presented) {
            m_metadata.adoptPromotedLabels(threadID, presented.promoted);
            done(std::move(presented.messages));
        });
}

std::optional<QString> ViewConveniences::projectPathForThread(const std::optional<QString> &threadID) const
{
    if (!threadID)
        return std::nullopt;
    if (const auto thread = m_threads.threadSummaryForID(*threadID))
        return thread->projectPath;
    return std::nullopt;
}
