#include "platform/preferences.h"
#include "platform/serial_file_writer.h"
#include "platform/user_defaults.h"
#include "storage/thread_metadata_file.h"
#include "thread_list_window.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/flows/post_run_refresh.h"
#include "viewmodel/flows/run_view_queries.h"
#include "viewmodel/flows/runs_view_model.h"
#include "viewmodel/flows/send_controller.h"
#include "viewmodel/runs/runs.h"

namespace {

class TwoWindows : public ThreadListWindow
{
protected:
    // A window as its start-up leaves it: the stored metadata and sidebar keys read, the list loaded.
    std::unique_ptr<AppViewModel> openStartedWindow()
    {
        auto window = openWindow();
        window->metadataFeature().load();
        window->sidebarController().loadSidebarCustomizations();
        reload(*window);
        return window;
    }

    static std::optional<ClaudeThreadSummary> listed(const AppViewModel &window, const QString &threadID)
    {
        for (const ClaudeThreadSummary &thread : listedThreads(window)) {
            if (thread.id == threadID)
                return thread;
        }
        return std::nullopt;
    }

    // What run orchestration keeps for a run of the thread in the window: its table entry with a
    // running record, and the thread bound to it.
    static QUuid startRun(AppViewModel &window, const QString &threadID)
    {
        const QUuid runID = QUuid::createUuid();
        ::Run run;
        run.runID = runID;
        AgentRunRecord record;
        record.runID = runID.toString(QUuid::WithoutBraces).toUpper();
        record.status = AgentRunStatus::Running;
        run.activeAgentRun = record;
        run.todoItems = QList<AgentTodoItem>{ { u"Read the notes"_s, u"completed"_s, std::nullopt },
            { u"Sort the notes"_s, u"in_progress"_s, u"Sorting the notes"_s } };
        window.runsFeature().registerRun(run);
        window.activityFeature().startInThread(runID, threadID);
        return runID;
    }
};

} // namespace

// Renames, archives and sidebar keys saved by one window stay when the other saves afterwards: the
// file and the stored keys end with both windows' changes, and each window lists the other's.
TEST_F(TwoWindows, NoWindowUndoesWhatTheOtherSaved)
{
    const QStringList ids = writeGeneratedHistory(3, 1, ports.clock->now().addSecs(-60));
    auto a = openStartedWindow();
    auto b = openStartedWindow();
    ASSERT_TRUE(listed(*a, ids[2]) && listed(*b, ids[2]));

    a->sidebar()->renameThread(ids[0], u"Named in A"_s);
    b->sidebar()->renameThread(ids[1], u"Named in B"_s);
    b->sidebar()->archiveThread(ids[2]);
    settle();
    SerialFileWriter::flushAll();

    const ThreadMetadataStore saved = ThreadMetadataFile::load();
    EXPECT_EQ(saved.threads.value(ids[0]).customTitle, u"Named in A"_s);
    EXPECT_EQ(saved.threads.value(ids[1]).customTitle, u"Named in B"_s);
    EXPECT_EQ(saved.threads.value(ids[2]).isArchived, true);
    const QHash<QString, QString> overrides = UserDefaults::textMap(Preferences::threadTitleOverrides.key);
    EXPECT_EQ(overrides.value(ids[0]), u"Named in A"_s);
    EXPECT_EQ(overrides.value(ids[1]), u"Named in B"_s);

    EXPECT_EQ(listed(*b, ids[0]).value_or(ClaudeThreadSummary()).title, u"Named in A"_s);
    EXPECT_EQ(listed(*a, ids[1]).value_or(ClaudeThreadSummary()).title, u"Named in B"_s);
    EXPECT_FALSE(listed(*a, ids[2])) << "archived in B";

    // A window opened later starts from what the open ones hold.
    auto c = openStartedWindow();
    EXPECT_EQ(listed(*c, ids[1]).value_or(ClaudeThreadSummary()).title, u"Named in B"_s);
    EXPECT_FALSE(listed(*c, ids[2]));
}

// A thread running in window A is busy in window B: B's composer offers Stop, not Send; B's send
// and archive are refused; B shows the run's to-do list; B's Stop stops A's run. When A's run of a
// thread B does not show finishes, B marks it unseen; a thread B shows stays seen.
TEST_F(TwoWindows, AThreadRunningInOneWindowIsBusyInEvery)
{
    const QStringList ids = writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    auto a = openStartedWindow();
    auto b = openStartedWindow();
    b->threadsFeature().selectThread(ids[0]);
    settle();
    ComposerViewModel &composer = *b->composer();
    EXPECT_FALSE(composer.showsStopButton());

    const QUuid runID = startRun(*a, ids[0]);
    EXPECT_TRUE(composer.showsStopButton());
    EXPECT_TRUE(composer.hasActiveRunInCurrentContext());
    EXPECT_EQ(b->runs()->todoItems().size(), 2);
    EXPECT_TRUE(b->threadsFeature().isThreadBusy(ids[0]));

    SendMessageRequest request;
    request.prompt = u"A second run of the same session"_s;
    b->sendController().sendMessage(request);
    EXPECT_TRUE(b->runsFeature().state().runs.isEmpty()) << "no second run of the thread";

    b->sidebar()->archiveThread(ids[0]);
    settle();
    EXPECT_TRUE(listed(*b, ids[0]));
    EXPECT_FALSE(b->metadataFeature().entry(ids[0]).isArchived.value_or(false));

    b->runs()->stopFromComposer();
    EXPECT_FALSE(a->activityFeature().runIDForThread(ids[0]));
    EXPECT_FALSE(a->runsFeature().state().runs.contains(runID));
    EXPECT_FALSE(composer.showsStopButton());
    EXPECT_FALSE(b->threadsFeature().isThreadBusy(ids[0]));

    // Completions: B shows ids[0], not ids[1].
    a->postRunRefresh().markThreadCompleted(ids[1]);
    a->postRunRefresh().markThreadCompleted(ids[0]);
    const QSet<QString> &unseen = b->activityFeature().state().unseenCompletedThreadIDs.get();
    EXPECT_TRUE(unseen.contains(ids[1]));
    EXPECT_FALSE(unseen.contains(ids[0]));
    EXPECT_TRUE(b->activityFeature().state().completionDatesByThreadID.contains(ids[0]));
}
