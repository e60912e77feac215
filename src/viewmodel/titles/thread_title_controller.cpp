#include "viewmodel/titles/thread_title_controller.h"

#include "model/ai_provider.h"
#include "model/logging_category.h"
#include "model/plain_text.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "runs/hosted_route.h"
#include "threads/thread_titles.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"

#include <QSemaphore>

#include <algorithm>

CORVANE_LOGGING_CATEGORY(lcThreadTitles, "ThreadTitles", "CORVANE_VIEWMODEL_DEBUG")

using namespace Qt::StringLiterals;

namespace {

// Title commands running in the process, over all windows.
QSemaphore &titleCommandSlots()
{
    static QSemaphore slots(ThreadTitleController::concurrentTitleCommands);
    return slots;
}

// Title commands this launch has started, over all windows (GUI thread).
int startedTitleCommands = 0;

} // namespace

ThreadTitleController::ThreadTitleController(const Session &session, const Settings &settings, Threads &threads,
    const Services &services, ThreadMetadata &metadata, QObject *window)
    : m_session(session)
    , m_settings(settings)
    , m_threads(threads)
    , m_services(services)
    , m_metadata(metadata)
    , m_window(window)
{
    // Turning automatic titles on starts a pass over the listed threads.
    m_settings.state().isAutomaticThreadTitlesEnabled.addObserver([this](bool previous) {
        if (m_settings.state().isAutomaticThreadTitlesEnabled.get() && !previous)
            generateThreadTitles(m_threads.state().folders.get());
    });
    // Titles are CLI runs the first screen does not need: held until the shell's first frame.
    QObject::connect(&m_session, &Session::oneShotsReleased, window,
        [this] { generateThreadTitles(m_threads.state().folders.get()); });
}

void ThreadTitleController::generateThreadTitles(const QList<ClaudeThreadFolder> &folders)
{
    TitleState &titles = m_state;
    if (!m_services.threadTitles || !m_settings.state().isAutomaticThreadTitlesEnabled.get())
        return;
    if (!std::holds_alternative<ClaudeAuth::Authenticated>(m_session.state().authState.get())
        || m_session.holdsOneShots())
        return;
    if (titles.threadTitleGenerationTask)
        return;
    const qsizetype allowed = std::min<qsizetype>(threadsPerPass, titleCommandsPerLaunch - startedTitleCommands);
    if (allowed <= 0)
        return;

    const QDateTime now = m_services.clock->now();
    QList<const ClaudeThreadSummary *> candidates;
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (isTitleGenerationCandidate(thread, now))
                candidates.append(&thread);
        }
    }
    std::ranges::stable_sort(candidates,
        [](const ClaudeThreadSummary *a, const ClaudeThreadSummary *b) { return a->modifiedAt > b->modifiedAt; });

    auto batch = std::make_shared<QList<BatchItem>>();
    const bool kimiReasoning = m_settings.state().isKimiReasoningEnabled.get();
    for (const ClaudeThreadSummary *thread : std::as_const(candidates)) {
        if (batch->size() == allowed)
            break;
        // A thread without a model is left for a later pass, without counting a failure.
        if (const std::optional<ClaudeModelOption> model = titleGenerationModel(*thread))
            batch->append({ *thread, *model, kimiReasoning });
    }
    if (batch->isEmpty())
        return;
    qCInfo(lcThreadTitles) << "titling" << batch->size() << "threads";
    const TaskHandle pass = TaskHandle::start();
    titles.threadTitleGenerationTask = pass;
    auto run = std::make_shared<PassRun>(PassRun{ pass, batch });
    for (int lane = 0; lane < concurrentTitleCommands; ++lane)
        startNextItem(run);
}

int ThreadTitleController::titleCommandsStarted()
{
    return startedTitleCommands;
}

void ThreadTitleController::resetTitleCommandsStarted()
{
    startedTitleCommands = 0;
}

bool ThreadTitleController::isTitleGenerationCandidate(const ClaudeThreadSummary &thread, const QDateTime &now) const
{
    const TitleState &titles = m_state;
    if (thread.kind != ClaudeThreadKind::Primary || thread.preview.toString().trimmed().isEmpty())
        return false;
    if (titles.threadTitleGenerationFailedIDs.contains(thread.id))
        return false;
    if (const auto retry = titles.threadTitleGenerationRetryAfterByID.constFind(thread.id);
        retry != titles.threadTitleGenerationRetryAfterByID.constEnd() && *retry > now)
        return false;
    const auto &entries = m_metadata.state().threadMetadata.threads;
    const auto entry = entries.constFind(thread.id);
    return entry == entries.constEnd() || (!entry->customTitle && !entry->generatedTitle);
}

std::optional<ClaudeModelOption> ThreadTitleController::titleGenerationModel(const ClaudeThreadSummary &thread) const
{
    const QList<ClaudeModelOption> &available = m_settings.state().availableModels.get();
    const auto firstOffered = [&](auto &&matches) -> std::optional<ClaudeModelOption> {
        const auto found = std::ranges::find_if(available, matches);
        return found == available.end() ? std::nullopt : std::optional(*found);
    };
    const ThreadMetadataEntry entry = m_metadata.state().threadMetadata.threads.value(thread.id);
    if (entry.titleModelID) {
        if (auto model
            = firstOffered([&](const ClaudeModelOption &option) { return option.id == *entry.titleModelID; }))
            return model;
    }
    if (entry.messagePresentationFallbacks) {
        QList<ChatMessagePresentationFallbackMetadata> fallbacks = *entry.messagePresentationFallbacks;
        // Undated entries count as the distant future.
        std::ranges::stable_sort(fallbacks, [](const auto &a, const auto &b) {
            if (!a.timestamp || !b.timestamp)
                return a.timestamp.has_value() && !b.timestamp.has_value();
            return *a.timestamp < *b.timestamp;
        });
        const auto labelled
            = std::ranges::find_if(fallbacks, [](const auto &fallback) { return fallback.modelLabel.has_value(); });
        if (labelled != fallbacks.end()) {
            return firstOffered([&](const ClaudeModelOption &option) {
                return providerForModelID(option.id) == thread.provider && option.label == *labelled->modelLabel;
            });
        }
    }
    return firstOffered(
        [&](const ClaudeModelOption &option) { return providerForModelID(option.id) == thread.provider; });
}

std::optional<QString> ThreadTitleController::requestThreadTitle(ThreadTitlePort &port, const ClaudeModelOption &model,
    const QString &message, const QString &projectPath, const QHash<QString, QString> &environment)
{
    switch (providerForModelID(model.id)) {
    case AIProvider::KimiModal:
        return std::nullopt;
    case AIProvider::Codex:
        return port.codexThreadTitle(message, model.cliArgument, projectPath);
    case AIProvider::Kimi:
    case AIProvider::Claude:
        break;
    }
    return port.claudeThreadTitle(message, model.cliArgument, projectPath, environment);
}

void ThreadTitleController::startNextItem(const std::shared_ptr<PassRun> &run)
{
    if (run->pass.isCancelled() || run->next >= run->batch->size()) {
        // The pass ends with its last command.
        if (run->running == 0 && !run->finished) {
            run->finished = true;
            finishPass(run->pass);
        }
        return;
    }
    const qsizetype index = run->next++;
    ++run->running;
    ++startedTitleCommands;
    const BatchItem &item = run->batch->at(index);
    std::shared_ptr<ThreadTitlePort> port = m_services.threadTitles;
    BackgroundJob::run(
        m_window,
        [port, item] {
            // The Kimi route's environment reads the keychain, so it is made here, off the GUI thread.
            const QHash<QString, QString> environment
                = HostedRoute::kimiChildEnvironment(item.model, item.kimiReasoningEnabled);
            QSemaphore &slots = titleCommandSlots();
            slots.acquire();
            const QSemaphoreReleaser release(slots);
            return requestThreadTitle(*port, item.model, item.thread.preview, item.thread.projectPath, environment);
        },
        [this, run, index](std::optional<QString> title) {
            --run->running;
            applyGeneratedTitle(title, run->batch->at(index).thread.id);
            startNextItem(run);
        });
}

void ThreadTitleController::finishPass(const TaskHandle &pass)
{
    TitleState &titles = m_state;
    TaskHandle(pass).finish();
    if (titles.threadTitleGenerationTask == pass)
        titles.threadTitleGenerationTask = {};
    generateThreadTitles(m_threads.state().folders.get());
    scheduleTitleGenerationRetry();
}

void ThreadTitleController::applyGeneratedTitle(const std::optional<QString> &title, const QString &threadID)
{
    const std::optional<QString> generated = PlainText::nonBlankTrimmed(title);
    if (!generated)
        return recordTitleGenerationFailure(threadID);
    clearTitleGenerationFailures(threadID);

    const QString display = m_metadata.setGeneratedTitle(threadID, *generated);

    m_threads.showThreadTitle(threadID, display);
}

void ThreadTitleController::recordTitleGenerationFailure(const QString &threadID)
{
    TitleState &titles = m_state;
    const int failures = titles.threadTitleGenerationFailureCountByID.value(threadID) + 1;
    titles.threadTitleGenerationFailureCountByID.insert(threadID, failures);
    if (failures >= failuresBeforeGivingUp) {
        titles.threadTitleGenerationRetryAfterByID.remove(threadID);
        titles.threadTitleGenerationFailedIDs.insert(threadID);
        qCInfo(lcThreadTitles) << "giving up the title of" << threadID << "after" << failures << "failures";
        return;
    }
    const std::chrono::milliseconds delay = retryDelays.at(failures - 1);
    titles.threadTitleGenerationRetryAfterByID.insert(threadID, m_services.clock->now().addMSecs(delay.count()));
    scheduleTitleGenerationRetry();
}

void ThreadTitleController::clearTitleGenerationFailures(const QString &threadID)
{
    TitleState &titles = m_state;
    titles.threadTitleGenerationFailedIDs.remove(threadID);
    titles.threadTitleGenerationFailureCountByID.remove(threadID);
    titles.threadTitleGenerationRetryAfterByID.remove(threadID);
}

void ThreadTitleController::scheduleTitleGenerationRetry()
{
    TitleState &titles = m_state;
    titles.threadTitleGenerationRetryTask.cancel();
    titles.threadTitleGenerationRetryTask = {};
    if (titles.threadTitleGenerationRetryAfterByID.isEmpty())
        return;
    const QDateTime earliest = *std::ranges::min_element(titles.threadTitleGenerationRetryAfterByID);
    const qint64 delay = std::max<qint64>(0, m_services.clock->now().msecsTo(earliest));
    titles.threadTitleGenerationRetryTask = TaskHandle::start();
    armRetry(std::chrono::milliseconds(delay));
}

void ThreadTitleController::armRetry(std::chrono::milliseconds delay)
{
    TaskHandle retry = m_state.threadTitleGenerationRetryTask;
    retry.waitOn(m_services.clock->singleShot(delay, m_window, [this, retry] {
        TitleState &titles = m_state;
        if (retry.isCancelled() || !(titles.threadTitleGenerationRetryTask == retry))
            return;
        // A retry never overlaps a pass: it looks again every second.
        if (titles.threadTitleGenerationTask)
            return armRetry(retryWaitStep);
        TaskHandle(retry).finish();
        titles.threadTitleGenerationRetryTask = {};
        generateThreadTitles(m_threads.state().folders.get());
    }));
}
