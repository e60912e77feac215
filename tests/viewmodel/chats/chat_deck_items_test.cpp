#include "fake_chat_deck_window.h"
#include "viewmodel/chats/chat_deck_items.h"
#include "viewmodel/chats/notch_pill.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace DeckFixture;
using namespace ChatDeckItems;
using Section = ChatDeckOverviewViewModel::Section;

namespace {

QStringList ids(const QList<ChatDeckItem> &items)
{
    QStringList ids;
    for (const ChatDeckItem &item : items)
        ids.append(item.id());
    return ids;
}

ClaudeThreadSummary subagent(const QString &id, int minute)
{
    ClaudeThreadSummary summary = thread(id, minute);
    summary.kind = ClaudeThreadKind::Subagent;
    return summary;
}

} // namespace

TEST(ChatDeckItems, ThreadsAndPendingChatsBecomeCards_SubagentsNever)
{
    FakeChatDeckWindow window;
    ClaudeThreadSummary answered = thread(u"A"_s, 5, u"fix login"_s);
    answered.latestUserPreview = u"please fix it"_s;
    answered.latestAssistantPreview = u"fixed"_s;
    answered.provider = AIProvider::Codex;
    ClaudeThreadSummary unanswered = thread(u"B"_s, 4);
    unanswered.latestUserPreview = u"only a question"_s;
    window.folderList = { folder(u"/p/api"_s, u"api"_s, { answered, subagent(u"A-sub"_s, 9) }),
        folder(u"/p/helpers"_s, u"helpers"_s, { subagent(u"S"_s, 9) }), folder(u"/p/web"_s, u"web"_s, { unanswered }) };
    window.folderList[0].threads[0].projectPath = u"/elsewhere"_s; // the folder walked decides
    window.threadImages.insert(u"A"_s, { u"/shots/a.png"_s });
    window.unseen = { u"A-sub"_s, u"S"_s };
    window.pending = { pendingChat(u"n1"_s, 3) };

    ChatDeckItemMemo memo;
    const QList<ChatDeckItem> items = buildChatDeckItems(window.pending, window.folderList, window, memo);
    EXPECT_EQ(ids(items), QStringList({ u"thread:A"_s, u"thread:B"_s, u"pending:n1"_s }));
    const ChatDeckItem &first = items.at(0);
    ASSERT_TRUE(first.thread());
    EXPECT_EQ(first.thread()->id, u"A"_s);
    EXPECT_EQ(first.providers(), QList<AIProvider>{ AIProvider::Codex });
    EXPECT_EQ(first.title(), u"fix login"_s);
    EXPECT_EQ(first.preview(), u"please fix it"_s);
    EXPECT_EQ(first.latestMessagePreview(), u"fixed"_s);
    EXPECT_EQ(first.latestImagePaths(), QStringList{ u"/shots/a.png"_s });
    EXPECT_EQ(first.folderTitle(), u"api"_s);
    EXPECT_EQ(first.projectPath(), u"/p/api"_s);
    EXPECT_EQ(items.at(1).latestMessagePreview(), u"only a question"_s);

    EXPECT_TRUE(NotchPill::floatingChats(window.listing(), Section::Skills, false).isEmpty())
        << "unseen subagents are no cards either";
}

TEST(ChatDeckItems, PendingChatPreviewsAndProviders)
{
    FakeChatDeckWindow window;
    const PendingSidebarThread chat = pendingChat(u"n1"_s, 3);
    const QUuid context = chat.composingContextID;
    window.pending = { chat };
    const QString long801 = QString(801, u'x');
    window.contextMessages.insert(context,
        { message(ChatMessage::Role::User, long801), message(ChatMessage::Role::Assistant, u"  an answer  "_s),
            message(ChatMessage::Role::User, u" \uFFFC \n\uFFFC "_s),
            message(ChatMessage::Role::Assistant, u"\uFFFC"_s) });
    window.contextImages.insert(context, { u"/tmp/shot.png"_s });

    ChatDeckItemMemo memo;
    ChatDeckItem item = makePendingChatDeckItem(chat, u"pending:n1"_s, window);
    EXPECT_EQ(item.preview(), QString(800, u'x')) << "a blank user message is passed over; 801 characters cut to 800";
    EXPECT_EQ(item.assistantPreview(), QString()) << "no answer after the last user message";
    EXPECT_EQ(item.latestMessagePreview(), QString(800, u'x')) << "without the window's preview: the user's";
    EXPECT_EQ(item.providers(), QList<AIProvider>{ providerForModelID(window.modelID) });
    EXPECT_EQ(item.latestImagePaths(), QStringList{ u"/tmp/shot.png"_s });
    EXPECT_EQ(item.folderTitle(), u"Scratch"_s);
    EXPECT_EQ(item.projectPath(), u"/work/scratch"_s);

    window.contextMessages[context] = { message(ChatMessage::Role::User, QString(800, u'y')),
        message(ChatMessage::Role::Assistant, u"  an answer  "_s) };
    window.contextProviders.insert(context, { AIProvider::Kimi });
    item = makePendingChatDeckItem(chat, u"pending:n1"_s, window);
    EXPECT_EQ(item.preview(), QString(800, u'y'));
    EXPECT_EQ(item.assistantPreview(), u"an answer"_s);
    EXPECT_EQ(item.latestMessagePreview(), u"an answer"_s);
    EXPECT_EQ(item.providers(), QList<AIProvider>{ AIProvider::Kimi });
    window.contextPreviews.insert(context, u"from the window"_s);
    EXPECT_EQ(makePendingChatDeckItem(chat, u"pending:n1"_s, window).latestMessagePreview(), u"from the window"_s);

    window.contextMessages[context] = { message(ChatMessage::Role::Assistant, u"hello"_s) };
    EXPECT_EQ(makePendingChatDeckItem(chat, u"pending:n1"_s, window).preview(), QString());
}

TEST(ChatDeckItems, UnchangedStampsReuseTheMemo_OtherChangesWaitForTheStamp)
{
    FakeChatDeckWindow window;
    ClaudeThreadSummary summary = thread(u"A"_s, 5);
    summary.latestUserPreview = u"first"_s;
    window.folderList = { folder(u"/p"_s, u"p"_s, { summary }) };
    window.pending = { pendingChat(u"n1"_s, 3) };
    window.contextMessages.insert(window.pending[0].composingContextID, { message(ChatMessage::Role::User, u"hi"_s) });

    ChatDeckItemMemo memo;
    (void)buildChatDeckItems(window.pending, window.folderList, window, memo);
    const int queries = window.contentQueries;
    EXPECT_GT(queries, 0);
    (void)buildChatDeckItems(window.pending, window.folderList, window, memo);
    EXPECT_EQ(window.contentQueries, queries) << "no preview, image-path or provider call for unchanged chats";

    window.folderList[0].threads[0].latestUserPreview = u"second"_s;
    EXPECT_EQ(buildChatDeckItems(window.pending, window.folderList, window, memo).at(0).preview(), u"first"_s)
        << "previews are not in the stamp";
    window.folderList[0].threads[0].messageCount = 3;
    EXPECT_EQ(buildChatDeckItems(window.pending, window.folderList, window, memo).at(0).preview(), u"second"_s);

    const QList<std::function<void()>> stampChanges{
        [&] { window.loadedCounts[u"A"_s] = 7; },
        [&] { window.imageRevisions[u"A"_s] = 1; },
        [&] { window.folderList[0].title = u"renamed folder"_s; },
        [&] { window.folderList[0].threads[0].title = u"renamed"_s; },
        [&] { window.pending[0].modifiedAt = at(4); },
    };
    for (const auto &change : stampChanges) {
        const int before = window.contentQueries;
        change();
        (void)buildChatDeckItems(window.pending, window.folderList, window, memo);
        EXPECT_GT(window.contentQueries, before);
    }

    ChatDeckItemStamp loaded{ 1, 1, 0, at(1), u"t"_s, u"f"_s, true };
    ChatDeckItemStamp unloaded = loaded;
    unloaded.hasLoadedPreview = false;
    EXPECT_NE(loaded, unloaded);
}

TEST(ChatDeckItems, NewestFirst_EqualTimesByID)
{
    FakeChatDeckWindow window;
    window.folderList = { folder(u"/p"_s, u"p"_s, { thread(u"b"_s, 5), thread(u"a"_s, 5), thread(u"c"_s, 9) }) };
    window.pending = { pendingChat(u"z"_s, 5) };
    ChatDeckItemMemo memo;
    EXPECT_EQ(ids(buildChatDeckItems(window.pending, window.folderList, window, memo)),
        QStringList({ u"thread:c"_s, u"pending:z"_s, u"thread:a"_s, u"thread:b"_s }));
}

TEST(ChatDeckItems, MemoPrunesOnlyWhenLargeAndMostlyStale)
{
    struct Case {
        int staleEntries;
        int builtThreads;
        qsizetype expectedSize;
    };
    for (const Case &c : { Case{ 17, 16, 16 }, Case{ 16, 17, 33 }, Case{ 31, 1, 32 } }) {
        FakeChatDeckWindow window;
        QList<ClaudeThreadSummary> threads;
        for (int i = 0; i < c.builtThreads; ++i)
            threads.append(thread(u"t%1"_s.arg(i), i));
        window.folderList = { folder(u"/p"_s, u"p"_s, threads) };
        ChatDeckItemMemo memo;
        for (int i = 0; i < c.staleEntries; ++i)
            memo.store(u"thread:gone%1"_s.arg(i), {}, ChatDeckItem());
        (void)buildChatDeckItems(window.pending, window.folderList, window, memo);
        EXPECT_EQ(memo.size(), c.expectedSize) << c.staleEntries << " stale, " << c.builtThreads << " built";
        EXPECT_TRUE(memo.contains(u"thread:t0"_s));
    }
}

TEST(ChatDeckItems, FloatingChatsAreTheChatsThatNeedAttention)
{
    FakeChatDeckWindow window;
    window.folderList = { folder(u"/p"_s, u"p"_s,
        { thread(u"idle"_s, 1), thread(u"plan"_s, 2), thread(u"permission"_s, 3), thread(u"busy"_s, 4),
            thread(u"unseen"_s, 5), thread(u"cut"_s, 9) }) };
    window.interrupted = { u"cut"_s };
    window.planThreads = { u"plan"_s };
    window.permissionThreads = { u"permission"_s };
    window.busyThreads = { u"busy"_s };
    window.unseen = { u"unseen"_s };
    const PendingSidebarThread quiet = pendingChat(u"quiet"_s, 6);
    const PendingSidebarThread running = pendingChat(u"running"_s, 7);
    const PendingSidebarThread asking = pendingChat(u"asking"_s, 8);
    window.pending = { quiet, running, asking };
    window.runContexts = { running.composingContextID };
    window.permissionContexts = { asking.composingContextID };

    QStringList floating;
    for (const ListedChat &chat : NotchPill::floatingChats(window.listing(), Section::Skills, false))
        floating.append(chat.item.id());
    EXPECT_EQ(floating,
        QStringList({ u"pending:asking"_s, u"pending:running"_s, u"thread:unseen"_s, u"thread:busy"_s,
            u"thread:permission"_s, u"thread:plan"_s }));
}

TEST(ChatDeckConversation, CaseAndPayloadDecideEquality)
{
    const QUuid context = QUuid::createUuid();
    const ChatDeckConversation composing{ context };
    const ChatDeckConversation again = ChatDeckConversation::of(pendingChat(u"n"_s, 1, context));
    EXPECT_EQ(composing, again);
    EXPECT_EQ(qHash(composing), qHash(again));
    const ChatDeckConversation byThread = ChatDeckConversation::of(thread(context.toString(), 1));
    EXPECT_NE(byThread, composing) << "a thread never equals a composing context, whatever its id";
    EXPECT_EQ(byThread, ChatDeckConversation{ context.toString() });
}
