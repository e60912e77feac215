#include "viewmodel/window/window_features.h"

#include "platform/clock.h"
#include "skills/installed_skill_library.h"

#include <QObject>

using namespace Qt::StringLiterals;

StreamFeatures::StreamFeatures(Services withServices, OtherWindows &withOtherWindows, QObject &withWindow)
    : ThreadFeatures(std::move(withServices))
    , window(withWindow)
    , otherWindows(withOtherWindows)
{
    usage.readCodexRateLimits = [codex = services.codex] { return codex ? codex->fetchRateLimits() : std::nullopt; };
    conversationFace->attach(conversation.contexts());
    peers.announceChange = [this] { statusFace->announceChange(); };
    // An idle status yields to what the conversation on screen waits for, or to its run in another
    // window.
    session.setWaitingStatusSource(
        [this] { return requests.waitingStatus().or_else([this] { return runElsewhereStatus(); }); });
    composerFace->attach(composer, steerQueue, providerSettings);
    composerFace->connectModelSelection(*modelsFace, *sessionFace);
    // The composer offers the skills installed for both agents, as the process's library last found
    // them: an install or removal in any window reaches every composer.
    composer.reloadInstalledSkills = [this] {
        InstalledSkillLibrary::shared().reload(
            InstalledSkillLibrary::Refresh::ScanOnly, &window, [this] { offerInstalledSkills(); });
    };
    QObject::connect(&InstalledSkillLibrary::shared(), &InstalledSkillLibrary::installedSkillsChanged, &window,
        [this] { offerInstalledSkills(); });
    statusFace->attach(statusQueries, sourceControl, usage);
    runsFace->setSubagentCardSource(
        [this] { return subagents.activeSubagentCards(); }, SubagentController::cardCachePeriod, *services.clock);

    connectRunsToRequests();
    connectConversationAndThreadList();
    // What the features above the thread list hold goes with the sign-in.
    QObject::connect(&session, &Session::signedOut, &window, [this] {
        permissions.clearAfterSignOut();
        composer.clearComposerInput();
        subagents.clearCaches();
    });
    session.reportStoreFileSaves();
    // An approval mode the agent cannot run in is refused where it is chosen, in the status line.
    QObject::connect(&settings, &Settings::approvalModeRefused, &window,
        [this](const QString &reason) { session.showStatus(reason); });
}

StreamFeatures::~StreamFeatures()
{
    startup.tearDown();
}

ChatDeckInputs StreamFeatures::chatDeckInputs()
{
    return { window, services, session, settings, messages, runs, requests, peers, statusQueries, views,
        conversation.contexts(), conversation, threads, activity };
}

void StreamFeatures::offerInstalledSkills()
{
    composer.offerInstalledSkills(InstalledSkillLibrary::shared().installedSkills());
}

void StreamFeatures::connectRunsToRequests()
{
    // What the runs' streams ask of the requests (the window's git follows the runs' edits itself).
    QObject::connect(
        &runs, &Runs::approvalRequested, &window, [this](const AgentApprovalRequest &request, const QUuid &runID) {
            permissions.handleApprovalRequest(request, runID);
        });
    QObject::connect(
        &runs, &Runs::planQuestionsAsked, &window, [this](const PlanUserInputRequest &request, const QUuid &runID) {
            plans.handlePlanUserInputRequest(request, runID);
        });
    QObject::connect(&runs, &Runs::planExitRequested, &window,
        [this](const QUuid &runID, const QString &plan) { plans.handlePlanExitModeRequest(runID, plan); });
}

void StreamFeatures::connectConversationAndThreadList()
{
    threads.state().folders.addObserver([this](const QList<ClaudeThreadFolder> &) { refreshUsageSnapshot(); });
    // A run another window finished: unseen here unless this window shows the thread.
    QObject::connect(
        &activity, &RunActivity::completedElsewhere, &window, [this](const QString &threadID, const QDateTime &date) {
            const bool shown = conversation.state().selectedThreadID.get() == threadID;
            activity.markCompleted(threadID, date, !shown);
        });

    // What the features above the conversation and the thread list add when these tell them.
    QObject::connect(&conversation, &Conversation::selecting, &window, [this] { peers.syncPeerRunObservations(); });
    QObject::connect(&conversation, &Conversation::conversationLeft, &window,
        [this](const QUuid &runID) { runs.saveRecordNow(runID); });
    QObject::connect(&conversation, &Conversation::threadShown, &window, [this](const QString &threadID) {
        // What a run of the thread (this window's or another's) shows that the transcript lacks.
        const QList<ChatMessage> &shown = messages.list();
        const QList<ChatMessage> overlaid = views.overlayInFlightRunMessages(shown, threadID);
        if (overlaid != shown)
            messages.show(overlaid);
    });
    activity.state().threadIDsRunningElsewhere.addListener([this] { followRunElsewhereOfShownThread(); });
    conversation.state().selectedThread.addListener([this] { followRunElsewhereOfShownThread(); });
    QObject::connect(&conversation, &Conversation::threadLoaded, &window, [this](const ClaudeThreadSummary &thread) {
        permissions.reconcilePendingPermissionRequests();
        showLoadedThreadStatus(thread);
    });
    QObject::connect(
        &conversation, &Conversation::projectContextChanged, &window, [this] { sourceControl.refreshGitState(); });
    QObject::connect(&threads, &Threads::threadListLoaded, &window,
        [this](const QList<ClaudeThreadFolder> &folders) { titles.generateThreadTitles(folders); });
    QObject::connect(&threads, &Threads::threadListShownAgain, &window, [this] { refreshUsageSnapshot(); });
}

void StreamFeatures::showLoadedThreadStatus(const ClaudeThreadSummary &thread)
{
    // A thread shown again says what it waits for: the user's answer, or its run; not its load.
    if (const std::optional<QString> waiting = requests.waitingStatus()) {
        session.showStatus(*waiting);
        return;
    }
    if (session.state().statusText.get() != Conversation::loadingThreadStatus())
        return;
    const std::optional<QUuid> runID = activity.runIDForThread(thread.id);
    const Run *run = runID ? runs.run(*runID) : nullptr;
    if (run)
        session.showStatus(SendController::runningStatus(run->provider.value_or(AIProvider::Claude)));
    else
        session.showStatus(
            activity.runsElsewhere(thread.id) ? SendController::runningStatus(thread.provider) : u"Ready"_s);
}

std::optional<QString> StreamFeatures::runElsewhereStatus() const
{
    const std::optional<ClaudeThreadSummary> &shown = conversation.state().selectedThread.get();
    if (!shown || m_shownThreadRunningElsewhere != shown->id)
        return std::nullopt;
    return SendController::runningStatus(shown->provider);
}

void StreamFeatures::followRunElsewhereOfShownThread()
{
    // The shown thread's run in another window is told here too: that it works, when it starts or
    // when the thread is shown meanwhile, and that it is done once it ended.
    const std::optional<ClaudeThreadSummary> &shown = conversation.state().selectedThread.get();
    const std::optional<QString> running
        = shown && activity.runsElsewhere(shown->id) ? std::optional(shown->id) : std::nullopt;
    if (running == m_shownThreadRunningElsewhere)
        return;
    // Ended, as against the user having gone to another thread meanwhile.
    const bool ended = !running && shown && m_shownThreadRunningElsewhere == shown->id;
    m_shownThreadRunningElsewhere = running;
    if (running)
        session.showStatus(requests.waitingStatus().value_or(SendController::runningStatus(shown->provider)));
    else if (ended)
        session.showIdleStatus(u"Ready"_s);
}

void StreamFeatures::refreshUsageSnapshot()
{
    // Counts the listed threads again at the current time.
    usage.setListedThreads(threads.state().folders.get());
}

WindowFeatures::WindowFeatures(Services withServices, OtherWindows &withOtherWindows, QObject &withWindow)
    : StreamFeatures(std::move(withServices), withOtherWindows, withWindow)
{
    gitFace->attach(changes);
    // What becomes of a send that the composer shows: a refusal, and the content the send took.
    QObject::connect(
        &send, &SendController::refused, &window, [this](const QString &reason) { composer.refuse(reason); });
    QObject::connect(&send, &SendController::composerInputTaken, &window,
        [this](const std::optional<QString> &text, const QSet<QUuid> &attachmentIDs, const QSet<QString> &skillIDs) {
            composer.clearSentComposerInput(text, attachmentIDs, skillIDs);
        });
    // The follow-ups and plan answers reach the runs from here on.
    QObject::connect(&requests, &Requests::sendRequested, &window,
        [this](const SendMessageRequest &request) { send.sendMessage(request); });
    QObject::connect(&requests, &Requests::runCancelRequested, &window,
        [this](const QUuid &runID, bool quietly) { cleanup.cancelRun(runID, quietly); });
    // The composer's send, steer and stop enter at the runs' face, which reads what the composer
    // holds and hands it to the send, the steer or the clean-up.
    runsFace->setOperations({ .composer = &composer,
        .steerQueue = &steerQueue,
        .send = &send,
        .steer = &steer,
        .cleanup = &cleanup,
        .queries = &runViews });
    // Enter in the composer's text enters there too.
    QObject::connect(composerFace, &ComposerViewModel::textSubmitted, runsFace, &RunsViewModel::submitFromTextView);
    // The created files' rows the run changes keep.
    QObject::connect(&runs, &Runs::createdFileDiffRecorded, &window,
        [this](const QString &runID, const QString &path, const QList<GitDiffLine> &rows) {
            changes.adoptCreatedFileDiff(runID, path, rows);
        });

    QObject::connect(&conversation, &Conversation::shownConversationChanged, &window, [this] {
        send.dropDeferredSendOfOtherThread();
        diffs.resetRunDiffRefsIfIdle();
    });
    QObject::connect(&conversation, &Conversation::threadLoaded, &window,
        [this](const ClaudeThreadSummary &thread) { send.performDeferredThreadSend(thread.id); });
    QObject::connect(&conversation, &Conversation::runRecordsLoaded, &window,
        [this](const QList<AgentRunRecord> &records, const QString &projectPath) {
            diffs.hydrateSnapshotDiffs(records, projectPath);
        });

    // The runs stop first, then what the runs' controllers hold goes.
    QObject::connect(&session, &Session::signingOut, &window, [this] { cleanup.tearDownRunState(); });
    QObject::connect(&session, &Session::signedOut, &window, [this] {
        changes.resetAfterSignOut();
        diffs.resetRunDiffRefsIfIdle();
    });
}

WindowFeatures::~WindowFeatures()
{
    startup.tearDown();
    // A run still working is saved with the window's end as its last sign of life: should the
    // application end with it, the next start closes the run at that time.
    const QDateTime now = services.clock->now();
    for (const Run &run : runs.state().runs) {
        if (!run.activeAgentRun)
            continue;
        AgentRunRecord record = *run.activeAgentRun;
        if (record.status == AgentRunStatus::Running)
            record.finishedAt = now;
        diffs.saveRecord(record);
    }
}
