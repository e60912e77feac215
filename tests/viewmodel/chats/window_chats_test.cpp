#include "built_features.h"
#include "thread_list_fixture.h"
#include "viewmodel/chats/window_chats.h"
#include "viewmodel/subagents/subagent_conversations.h"

#include <QSignalSpy>

namespace {

ChatMessage message(ChatMessage::Role role, const QString &text, const QString &id = QUuid::createUuid().toString())
{
    ChatMessage made;
    made.id = id;
    made.role = role;
    made.text = text;
    return made;
}

ChatMessage runMessage(AIProvider provider)
{
    AgentRunRecord record;
    record.modelProvider = provider;
    ChatMessage made = message(ChatMessage::Role::Assistant, QString());
    made.displayKind = ChatMessage::AgentRun{ SharedValue<AgentRunRecord>(record) };
    return made;
}

// The window's chats and a subagent card's conversation with their real neighbours, signed in.
class WindowChatsTest : public ThreadList
{
protected:
    WindowChatsTest()
        : window(open<Built<StreamFeatures>>())
        , runs(window->runs)
        , conversation(window->conversation)
        , chats(window->chatDeckInputs())
        , subagentConversations(window->subagentConversations)
    { }

    void reload() { ThreadList::reload(window->threads, window->session); }
    QList<ClaudeThreadSummary> listed() const { return listedThreads(window->threads); }

    // A pending run of a new chat with a running record.
    QUuid startPendingRun(const QUuid &context, std::optional<AIProvider> provider, AgentRunRecord record = {})
    {
        const QUuid runID = QUuid::createUuid();
        ::Run run;
        run.runID = runID;
        run.provider = provider;
        record.status = AgentRunStatus::Running;
        run.activeAgentRun = record;
        runs.registerRun(run);
        window->activity.startInComposingContext(runID, context);
        return runID;
    }

    std::unique_ptr<Built<StreamFeatures>> window;
    // What the queries read, set up by hand through the features' owners.
    Runs &runs;
    Conversation &conversation;
    WindowChats chats;
    SubagentConversations &subagentConversations;
};

} // namespace

TEST_F(WindowChatsTest, NewChatCardsShowTheirProvidersAndWhatWasAsked)
{
    const QUuid context = QUuid::createUuid();
    EXPECT_EQ(chats.providersForComposingContext(context), QList{ AIProvider::Claude })
        << "nothing yet: the selected model's provider";

    conversation.setComposingMessages(context,
        { message(ChatMessage::Role::User, u"\uFFFC  \n"_s), message(ChatMessage::Role::User, QString(801, u'q')),
            runMessage(AIProvider::Claude), message(ChatMessage::Role::Assistant, u"partial answer"_s) });
    EXPECT_EQ(*chats.messagePreviewForComposingContext(context), u"partial answer"_s);
    startPendingRun(context, AIProvider::Codex);
    EXPECT_EQ(chats.providersForComposingContext(context), QList({ AIProvider::Claude, AIProvider::Codex }));
    EXPECT_EQ(*chats.messagePreviewForComposingContext(context), QString(800, u'q'))
        << "while the run works: the latest user text, cut to 800 characters";
    EXPECT_EQ(chats.messageCountForComposingContext(context), 4);

    // The chat's row in the sidebar is picked: its messages show, and more arrive on screen.
    PendingSidebarThread row;
    row.composingContextID = context;
    conversation.registerPendingRow(context, row);
    EXPECT_FALSE(chats.selection().isPendingThreadActive(row));
    conversation.selectComposingContext(context);
    window->messages.append(message(ChatMessage::Role::Assistant, u"more of the answer"_s));
    EXPECT_EQ(chats.messageCountForComposingContext(context), 5) << "on screen: what the screen shows";
    EXPECT_TRUE(chats.selection().isPendingThreadActive(row));
}

TEST_F(WindowChatsTest, ThreadCountsBusyStateAndModelChoice)
{
    const QStringList ids = writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    reload();
    conversation.updateCachedThreadMessages(ids[1], { message(ChatMessage::Role::User, u"a"_s) }, false);
    conversation.setSelectedThreadID(ids[1]);
    window->messages.show({});
    EXPECT_EQ(chats.messageCountForThread(ids[1]), 1) << "still loading: the cached list";
    conversation.setLoadingThread(ids[1]);
    EXPECT_TRUE(chats.isThreadBusy(ids[1]));
    EXPECT_FALSE(chats.isThreadBusy(ids[0]));
    window->activity.startInThread(QUuid::createUuid(), ids[0]);
    EXPECT_TRUE(chats.isThreadBusy(ids[0]));
    EXPECT_FALSE(chats.hasMessagesForThread(u"unknown"_s));

    window->settings.selectModel(u"not-offered"_s);
    EXPECT_EQ(window->settings.selectedModelOption().id, window->settings.state().availableModels.get().first().id);
    window->settings.removeAvailableModels([](const ClaudeModelOption &) { return true; });
    EXPECT_EQ(window->settings.selectedModelOption().id, defaultModelOption().id);
}

TEST_F(WindowChatsTest, ImagePathsKeepTheHistoricalOnesFirst)
{
    const QStringList ids = writeGeneratedHistory(1, 1, ports.clock->now().addSecs(-60));
    reload();
    const QString project = listed().first().projectPath;
    window->threads.setChatImagePaths(ids[0], { u"/shots/b.png"_s });
    ChatMessage withImages = message(ChatMessage::Role::Assistant,
        u"See ![a](shots/a.png) and <image path=\"/shots/b.png\"> and ![web](https://x.test/c.png) "
        u"and ![doc](notes.txt)"_s);
    conversation.updateCachedThreadMessages(ids[0], { withImages }, false);
    EXPECT_EQ(chats.imagePathsForThread(ids[0]), QStringList({ u"/shots/b.png"_s, project + u"/shots/a.png"_s }));
}

TEST_F(WindowChatsTest, RunEnergyReadsTheRunningRecord)
{
    struct Case {
        std::optional<QString> label;
        std::optional<QString> tint;
        AgentRunStatus status;
        std::optional<ReasoningEnergyTint> expectedTint;
        std::optional<double> expectedIntensity;
    };
    const QList<Case> cases{
        { u"Max"_s, u"blue"_s, AgentRunStatus::Running, ReasoningEnergyTint::Blue, 2.6 },
        { std::nullopt, u"purple"_s, AgentRunStatus::Running, ReasoningEnergyTint::Purple, 3.2 },
        { std::nullopt, u"green"_s, AgentRunStatus::Running, std::nullopt, 1.8 },
        { u"Ultra"_s, std::nullopt, AgentRunStatus::Running, ReasoningEnergyTint::Purple, 3.0 },
        { u"Low"_s, std::nullopt, AgentRunStatus::Completed, std::nullopt, std::nullopt },
    };
    for (const Case &test : cases) {
        AgentRunRecord record;
        record.reasoningLabel = test.label;
        record.reasoningTint = test.tint;
        const QUuid context = QUuid::createUuid();
        const QUuid run = startPendingRun(context, std::nullopt, record);
        record.status = test.status;
        runs.replaceRecord(run, record);
        EXPECT_EQ(chats.runActivityForComposingContext(context), test.expectedTint)
            << test.label.value_or(u"-"_s).toStdString();
        EXPECT_EQ(chats.runActivityIntensityForComposingContext(context), test.expectedIntensity);
    }
}

TEST_F(WindowChatsTest, PreviewListsAndPreviewImages)
{
    const QStringList ids = writeGeneratedHistory(1, 1, ports.clock->now().addSecs(-60));
    // The opening message names a screenshot.
    QDirIterator sessions(TestEnvironment::scratchHome() + u"/.claude/projects"_s, { ids[0] + u".jsonl"_s },
        QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(sessions.hasNext());
    const QString path = sessions.next();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    content.replace("What is this project for?", "What is this project for? ![shot](/shots/one.png)");
    TestEnvironment::writeFile(path, content);
    reload();
    QList<ChatMessage> long_;
    for (int i = 0; i < 120; ++i)
        long_.append(message(ChatMessage::Role::User, QString::number(i)));
    conversation.updateCachedThreadMessages(ids[0], long_, false);
    const QList<ChatMessage> shown = chats.displayMessagesForThread(ids[0]);
    ASSERT_EQ(shown.size(), 48);
    EXPECT_EQ(shown.first().text, u"72"_s);

    QSignalSpy changed(&chats.listing(), &ChatListingFeed::published);
    chats.loadThreadPreviewImages(ids[0]);
    settle();
    chats.loadThreadPreviewImages(ids[0]);
    settle();
    EXPECT_EQ(window->threads.state().historicalChatImagePaths.value(ids[0]), QStringList{ u"/shots/one.png"_s });
    EXPECT_EQ(window->threads.state().chatImageRevisions.value(ids[0]), 1) << "an unchanged transcript changes nothing";
    EXPECT_EQ(changed.count(), 1) << "the cards hear of the new images once";
    EXPECT_EQ(chats.listing().current().chat(ChatDeckItemID::forThread(ids[0]))->item.latestImagePaths(),
        QStringList{ u"/shots/one.png"_s });

    std::optional<QList<ChatMessage>> conversation;
    subagentConversations.load(ids[0], [&](QList<ChatMessage> messages) { conversation = messages; });
    ASSERT_TRUE(conversation) << "a primary thread answers at once";
    EXPECT_TRUE(conversation->isEmpty());
}

// A circle's preview of a thread not read yet asks for a prefetch; the chats hear when its messages
// are in the cache, once, and read them from there.
TEST_F(WindowChatsTest, APreviewPrefetchAnnouncesTheMessagesItCached)
{
    const QStringList ids = writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    reload();
    conversation.removeCachedThread(ids[1]);
    ASSERT_TRUE(chats.displayMessagesForThread(ids[1]).isEmpty());

    QSignalSpy prefetched(&conversation, &Conversation::threadMessagesPrefetched);
    chats.prefetchThreadForPreview(ids[1]);
    ASSERT_TRUE(waitUntil([&] { return prefetched.count() == 1; }));
    EXPECT_EQ(prefetched.first().first().toString(), ids[1]);
    EXPECT_FALSE(chats.displayMessagesForThread(ids[1]).isEmpty());

    chats.prefetchThreadForPreview(ids[1]);
    settle();
    EXPECT_EQ(prefetched.count(), 1) << "a thread already cached is not read again";
}

// The listing carries each chat's facts as the features give them, and is published once per
// change; what a change sets after its announcement is listed once the event loop turns.
TEST_F(WindowChatsTest, TheListingIsPublishedOncePerChangeAndWholeAfterTheLoopTurns)
{
    const QStringList ids = writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    reload();
    chats.refresh(); // its owner passes on the window's announcements
    settle();
    const auto listed
        = [&](const QString &id) { return chats.listing().current().chat(ChatDeckItemID::forThread(id)); };
    ASSERT_TRUE(listed(ids[0]) && listed(ids[1]));
    EXPECT_EQ(listed(ids[1])->status, ChatDeckStatus::Done);
    EXPECT_EQ(listed(ids[1])->facts.renderID, chats.conversationRenderIDForThread(ids[1]));

    QSignalSpy published(&chats.listing(), &ChatListingFeed::published);
    chats.refresh();
    settle();
    EXPECT_EQ(published.count(), 0) << "nothing changed";

    conversation.setLoadingThread(ids[1]);
    chats.refresh();
    chats.refresh();
    settle();
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(listed(ids[1])->facts.isWorking);
    EXPECT_EQ(listed(ids[1])->status, ChatDeckStatus::Working);

    conversation.setLoadingThread(ids[0]);
    chats.refresh();
    window->activity.startInThread(QUuid::createUuid(), ids[1]);
    conversation.setLoadingThread(std::nullopt);
    EXPECT_TRUE(listed(ids[0])->facts.isWorking);
    EXPECT_FALSE(listed(ids[1])->facts.isWorking) << "not announced yet";
    settle();
    EXPECT_FALSE(listed(ids[0])->facts.isWorking);
    EXPECT_TRUE(listed(ids[1])->facts.isWorking) << "bound to a run";
}
