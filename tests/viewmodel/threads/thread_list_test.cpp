#include "item_model_tester.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qt_test_printers.h"
#include "thread_list_fixture.h"
#include "viewmodel/messages/message_list_model.h"
#include "viewmodel/threads/sidebar_folder_model.h"
#include "viewmodel/threads/sidebar_view_model.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

ChatMessage message(const QString &id, const QString &text)
{
    ChatMessage message;
    message.id = id;
    message.role = ChatMessage::Role::Assistant;
    message.text = text;
    return message;
}

QStringList idsOf(const MessageListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.messageAt(row).id);
    return ids;
}

// Every change a list model announces, structural or of content.
struct ModelSignals {
    explicit ModelSignals(QAbstractItemModel *model)
    {
        const auto count = [this] { ++structural; };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, count);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, count);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, model, count);
        QObject::connect(model, &QAbstractItemModel::modelReset, model, count);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, model, count);
        QObject::connect(
            model, &QAbstractItemModel::dataChanged, model, [this](const QModelIndex &first, const QModelIndex &last) {
                changed.append({ first.row(), last.row() });
            });
    }
    int structural = 0;
    QList<std::pair<int, int>> changed; // the row ranges of dataChanged
};

} // namespace

// The keyed update behind every list model: history arriving above, a streamed change, a removal
// and a move each announce only themselves, and the rows end as the list.
TEST(MessageListModel, ChangesByMessageId_OnlyWhatChangedIsAnnounced)
{
    MessageListModel model;
    ItemModelTester tester(&model);
    model.show({ message(u"c"_s, u"3"_s), message(u"d"_s, u"4"_s), message(u"e"_s, u"5"_s) });

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Older history above, and the last message streamed further.
    model.show({ message(u"a"_s, u"1"_s), message(u"b"_s, u"2"_s), message(u"c"_s, u"3"_s), message(u"d"_s, u"4"_s),
        message(u"e"_s, u"5 and more"_s) });
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(inserted.first().at(2).toInt(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 4);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 4);
    EXPECT_EQ(model.data(model.index(4), MessageListModel::RevisionRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(3), MessageListModel::RevisionRole).toInt(), 0);

    // One removed in the middle, one moved to the end.
    model.show({ message(u"a"_s, u"1"_s), message(u"d"_s, u"4"_s), message(u"e"_s, u"5 and more"_s),
        message(u"b"_s, u"2"_s) });
    EXPECT_EQ(removed.count(), 1);
    EXPECT_GE(moved.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(idsOf(model), (QStringList{ u"a"_s, u"d"_s, u"e"_s, u"b"_s }));
    EXPECT_EQ(model.rowOfMessage(u"e"_s), 2);
}

// A full read arriving after the tail it began with: the older messages are one insertion above,
// the rows already shown stay (no change announced, their revision kept), and the model shows the
// list it was given without copying its messages.
TEST(MessageListModel, FullThreadAfterItsTail_KeepsTheShownRows)
{
    MessageListModel model;
    ItemModelTester tester(&model);
    QList<ChatMessage> tail;
    for (int i = 600; i < 603; ++i)
        tail.append(message(QString::number(i), u"text "_s + QString::number(i)));
    model.show(tail);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QList<ChatMessage> full;
    for (int i = 0; i < 603; ++i) // equal messages read again: equal text in other strings
        full.append(message(QString::number(i), u"text "_s + QString::number(i)));
    model.show(full);

    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(inserted.first().at(2).toInt(), 599);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.rowCount(), 603);
    EXPECT_EQ(&model.messageAt(602), &std::as_const(full)[602]);
    EXPECT_EQ(model.revisionAt(602), 0);

    full[601].text = u"edited"_s;
    model.show(full);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 601);
    EXPECT_EQ(model.revisionAt(601), 1);
    EXPECT_EQ(model.messageAt(601).text, u"edited"_s);
}

TEST(MessageListModel, DuplicateIds_ResetInsteadOfAGuess)
{
    MessageListModel model;
    ItemModelTester tester(&model);
    model.show({ message(u"a"_s, u"1"_s) });
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.show({ message(u"a"_s, u"1"_s), message(u"a"_s, u"2"_s) });
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
}

// A new window lists 300 sessions (copies of a real one) in three projects: the 250 newest primary
// threads stay, wherever they are.
TEST_F(ThreadList, DefaultLimit_ListsTheNewest250PrimaryThreads)
{
    const QDateTime now = ports.clock->now();
    const QStringList generated = writeGeneratedHistory(300, 3, now.addSecs(-60));

    auto window = open<Built<StreamFeatures>>();
    SidebarFolderModel *folders = window->sidebarFace->folders();
    ItemModelTester folderTester(folders);
    reload(*window);

    EXPECT_EQ(window->session.state().statusText.get(), u"Loaded 250 threads"_s);
    QStringList listed;
    for (const ClaudeThreadSummary &thread : listedThreads(*window))
        listed.append(thread.id);
    listed.sort();
    QStringList newest = generated.first(250);
    newest.sort();
    EXPECT_EQ(listed, newest);
    EXPECT_EQ(folders->count(), int(window->threads.state().folders.get().size()));
    int rows = 0;
    for (int row = 0; row < folders->count(); ++row) {
        auto *threads
            = folders->data(folders->index(row), SidebarFolderModel::ThreadsRole).value<SidebarThreadModel *>();
        ASSERT_NE(threads, nullptr);
        ItemModelTester threadTester(threads);
        rows += threads->count();
    }
    EXPECT_EQ(rows, 250);
}

// Sessions that all lie beyond the visibility age are not "no sessions": the window says how many
// the age hides and where to change it, until the age lists them.
TEST_F(ThreadList, AllOlderThanTheAge_SaysHowManyAreHiddenAndWhere)
{
    const QDateTime now = ports.clock->now();
    writeGeneratedHistory(3, 2, now.addDays(-20));
    auto window = open<Built<StreamFeatures>>();
    window->settings.setThreadVisibilityMaxAgeDays(10);
    QSignalSpy noteAnnounced(window->sidebarFace, &SidebarViewModel::hiddenThreadsNoteChanged);
    reload(*window);
    ASSERT_TRUE(listedThreads(*window).isEmpty());
    const QString note = u"3 threads are older than 10 days and hidden. Choose a longer time under \u201cShow "
                         "recent threads\u201d in Settings to list them."_s;
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return window->threads.state().hiddenThreadsNote.get() == note;
    })) << window->threads.state().hiddenThreadsNote.get().toStdString();
    EXPECT_EQ(window->sidebarFace->hiddenThreadsNote(), note);
    EXPECT_GT(noteAnnounced.count(), 0) << "the views bound to the note see it";
    EXPECT_EQ(window->session.state().statusText.get(), note);

    window->settings.setThreadVisibilityMaxAgeDays(30);
    reload(*window);
    EXPECT_EQ(listedThreads(*window).size(), 3);
    EXPECT_EQ(window->sidebarFace->hiddenThreadsNote(), QString());
    EXPECT_EQ(window->session.state().statusText.get(), u"Loaded 3 threads"_s);

    // Files copied or checked out today whose sessions ended long ago: the scan reads them, the
    // list leaves them out by their last activity, and the note counts them just the same.
    for (const QFileInfo &file : QDir(TestEnvironment::scratchHome() + u"/.claude/projects"_s)
                                     .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo &session : QDir(file.filePath()).entryInfoList({ u"*.jsonl"_s }, QDir::Files))
            setModified(session.filePath(), now);
    }
    window->settings.setThreadVisibilityMaxAgeDays(10);
    reload(*window);
    ASSERT_TRUE(listedThreads(*window).isEmpty());
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return window->sidebarFace->hiddenThreadsNote() == note;
    })) << window->sidebarFace->hiddenThreadsNote().toStdString();
    EXPECT_EQ(window->session.state().statusText.get(), note);
}

// Over the corpus alone: the subagent is listed right under its parent with a nickname and colour,
// an archived thread and a hidden folder follow the settings, and the count takes every row.
TEST_F(ThreadList, CorpusThreads_SubagentsArchiveAndHiddenFolders)
{
    copyCorpusToHome();
    auto window = open<Built<StreamFeatures>>();
    reload(*window);
    const QList<ClaudeThreadSummary> all = listedThreads(*window);
    ASSERT_EQ(window->session.state().statusText.get(), u"Loaded %1 threads"_s.arg(all.size()));

    const auto subagent = std::ranges::find(all, ClaudeThreadKind::Subagent, &ClaudeThreadSummary::kind);
    ASSERT_NE(subagent, all.end());
    SidebarThreadModel *threads = window->sidebarFace->folders()->threadsOfFolder(subagent->projectPath);
    ASSERT_NE(threads, nullptr);
    const int subagentRow = threads->rowOfThread(subagent->id);
    ASSERT_GT(subagentRow, 0);
    const SidebarThreadRow &row = threads->rows().at(subagentRow);
    EXPECT_EQ(row.depth, 1);
    EXPECT_EQ(threads->rows().at(subagentRow - 1).id, row.parentThreadID);
    EXPECT_FALSE(row.nickname.isEmpty());
    EXPECT_GE(row.colorIndex, 0);
    EXPECT_TRUE(window->metadata.entry(subagent->id).agentNickname);

    // Archive a primary thread of another folder, and hide the subagent's folder.
    const auto other = std::ranges::find_if(all, [&](const ClaudeThreadSummary &thread) {
        return thread.kind == ClaudeThreadKind::Primary && thread.projectPath != subagent->projectPath;
    });
    ASSERT_NE(other, all.end());
    const ClaudeThreadSummary archived = *other;
    window->threads.archiveThread(archived);
    EXPECT_EQ(window->session.state().statusText.get(), u"Thread archived"_s);
    // A folder the user hid, as the stored customizations say.
    UserDefaults::setTextList(Preferences::hiddenFolderProjectPaths.key, { subagent->projectPath });
    window->threads.loadSidebarCustomizations();
    reload(*window);
    QSet<QString> listed;
    for (const ClaudeThreadSummary &thread : listedThreads(*window))
        listed.insert(thread.id);
    EXPECT_FALSE(listed.contains(archived.id));
    EXPECT_FALSE(listed.contains(subagent->id));
    EXPECT_EQ(window->sidebarFace->folders()->rowOfFolder(subagent->projectPath), -1);

    window->sidebarFace->setShowArchivedThreads(true);
    reload(*window);
    listed.clear();
    for (const ClaudeThreadSummary &thread : listedThreads(*window))
        listed.insert(thread.id);
    EXPECT_TRUE(listed.contains(archived.id));
}

// A window that lists nothing yet shows the cached list at once while a slow scan runs.
TEST_F(ThreadList, SlowScan_CachedListShowsFirst)
{
    copyCorpusToHome();
    {
        auto first = open();
        reload(*first); // writes the thread-summary cache
    }
    ports.transcripts->scanGate = std::make_shared<Gate>();
    auto window = open<Built<StreamFeatures>>();
    window->threads.reloadSessions();
    ASSERT_TRUE(waitUntil(
        [&] {
            ports.clock->runDue();
            return window->session.state().statusText.get() == u"Updating sessions..."_s;
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(window->session.state().isRefreshing.get());
    EXPECT_FALSE(window->threads.state().folders.get().isEmpty());
    EXPECT_GT(window->sidebarFace->folders()->count(), 0);

    ports.transcripts->scanGate->open();
    ASSERT_TRUE(waitUntil([&] { return !window->session.state().isRefreshing.get(); }));
    EXPECT_TRUE(window->session.state().statusText.get().startsWith(u"Loaded "_s));
    EXPECT_EQ(ports.transcripts->scans.load(), 2);
}

// A merge that changes one thread changes that thread's row and nothing else.
TEST_F(ThreadList, PartialMerge_ChangesOnlyTheChangedRow)
{
    copyCorpusToHome();
    auto window = open<Built<StreamFeatures>>();
    reload(*window);
    SidebarFolderModel *folders = window->sidebarFace->folders();
    ItemModelTester folderTester(folders);
    QList<ClaudeThreadFolder> next = window->threads.state().folders.get();
    ClaudeThreadSummary &changedThread = next[0].threads[0];
    changedThread.preview = u"a newer line"_s;
    SidebarThreadModel *threads = folders->threadsOfFolder(next[0].id);
    ItemModelTester threadTester(threads);

    QSignalSpy folderChanges(folders, &QAbstractItemModel::dataChanged);
    QSignalSpy folderResets(folders, &QAbstractItemModel::modelReset);
    QSignalSpy threadChanges(threads, &QAbstractItemModel::dataChanged);
    QSignalSpy threadInserts(threads, &QAbstractItemModel::rowsInserted);
    QSignalSpy threadRemovals(threads, &QAbstractItemModel::rowsRemoved);
    window->threads.showLoadedList(next);

    EXPECT_EQ(folderChanges.count(), 0);
    EXPECT_EQ(folderResets.count(), 0);
    EXPECT_EQ(threadInserts.count() + threadRemovals.count(), 0);
    ASSERT_EQ(threadChanges.count(), 1);
    EXPECT_EQ(threadChanges.first().at(0).toModelIndex().row(), threads->rowOfThread(changedThread.id));
    EXPECT_EQ(threadChanges.first().at(1).toModelIndex().row(), threads->rowOfThread(changedThread.id));
}

// A reload whose scan finds every session as it was (its interim list included) sets no folders and
// leaves every row as it is; one session written again changes its own row and nothing else.
TEST_F(ThreadList, Reload_UnchangedTouchesNoRowAndAChangeOnlyItsRow)
{
    int folderSets = 0;
    const QDateTime newest = ports.clock->now().addSecs(-3600);
    const QStringList ids = writeGeneratedHistory(20, 2, newest);
    ports.transcripts->reportListAsProgress = true;
    auto window = open<Built<StreamFeatures>>();
    reload(*window);
    reload(*window); // now with the dates as the summary cache keeps them (whole seconds)
    window->threads.state().folders.addListener([&] { ++folderSets; });
    SidebarFolderModel *folders = window->sidebarFace->folders();
    ItemModelTester folderTester(folders);
    ModelSignals folderSignals(folders);
    // ids[1] is the newest session of the folder that does not hold the selection.
    SidebarThreadModel *threads = folders->threadsOfFolder(u"/home/dev/projects/history-1"_s);
    ASSERT_NE(threads, nullptr);
    ASSERT_EQ(threads->rowOfThread(ids[1]), 0);
    ItemModelTester threadTester(threads);
    ModelSignals threadSignals(threads);

    reload(*window);
    EXPECT_EQ(folderSets, 0);
    EXPECT_EQ(folderSignals.structural + folderSignals.changed.size(), 0);
    EXPECT_EQ(threadSignals.structural + threadSignals.changed.size(), 0);
    EXPECT_EQ(window->session.state().statusText.get(), u"Loaded 20 threads"_s);

    writeGeneratedHistory(2, 2, newest.addSecs(90), 1); // ids[1] thirty seconds later
    reload(*window);
    EXPECT_EQ(folderSets, 1); // by the interim list; the final one finds it shown
    EXPECT_EQ(folderSignals.structural + folderSignals.changed.size(), 0);
    EXPECT_EQ(threadSignals.structural, 0);
    EXPECT_EQ(threadSignals.changed, (QList<std::pair<int, int>>{ { 0, 0 } }));
    EXPECT_EQ(threads->rows().first().modifiedAt, newest.addSecs(30));
}
