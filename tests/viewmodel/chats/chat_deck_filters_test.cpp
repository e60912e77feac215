#include "fake_chat_deck_window.h"
#include "viewmodel/chats/chat_deck_filters.h"
#include "viewmodel/chats/chat_deck_items.h"
#include "viewmodel/chats/chat_listing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace DeckFixture;
using namespace ChatDeckFilters;

namespace {

ChatDeckItem::Fields card(
    const QString &id, const QString &title, const QString &folderTitle, const QString &projectPath, int minute = 1)
{
    ChatDeckItem::Fields item;
    item.source = thread(id, minute, title);
    item.id = ChatDeckItemID::forThread(id);
    item.title = title;
    item.folderTitle = folderTitle;
    item.projectPath = projectPath;
    item.lastMessageAt = at(minute);
    return item;
}

QStringList ids(const QList<ChatDeckItem> &items)
{
    QStringList ids;
    for (const ChatDeckItem &item : items)
        ids.append(item.id());
    return ids;
}

} // namespace

TEST(ChatDeckFilters, SearchTerms)
{
    EXPECT_EQ(chatSearchTerms(u"  Fix\tLOGIN\nbug fix "_s), QStringList({ u"fix"_s, u"login"_s, u"bug"_s, u"fix"_s }));
    EXPECT_TRUE(chatSearchTerms(QString()).isEmpty());
    EXPECT_TRUE(chatSearchTerms(u" \t\n\u2003"_s).isEmpty());
}

TEST(ChatDeckFilters, EveryTermInTheSearchedFields_OfTheSelectedFolder)
{
    ChatDeckItem::Fields split = card(u"1"_s, u"Fix login"_s, u"api-server"_s, u"/p/api"_s);
    ChatDeckItem::Fields onlyOne = card(u"2"_s, u"Fix login"_s, u"web"_s, u"/p/web"_s);
    ChatDeckItem::Fields inPreviews = card(u"3"_s, u"untitled"_s, u"web"_s, u"/p/web"_s);
    inPreviews.preview = u"the LOGIN page"_s;
    inPreviews.assistantPreview = u"API done"_s;
    ChatDeckItem::Fields unsearched = card(u"4"_s, u"untitled"_s, u"web"_s, u"/p/web"_s);
    unsearched.latestMessagePreview = u"login api"_s;
    unsearched.latestImagePaths = { u"/p/api/login.png"_s };
    ChatDeckItem::Fields across = card(u"5"_s, u"logi"_s, u"napi"_s, u"/p/x"_s);
    const QList<ChatDeckItem> items{ split, onlyOne, inPreviews, unsearched, across };

    EXPECT_EQ(ids(filterChatDeckItems(items, std::nullopt, chatSearchTerms(u"API login"_s))),
        QStringList({ u"thread:1"_s, u"thread:3"_s }));
    EXPECT_EQ(ids(filterChatDeckItems(items, std::nullopt, chatSearchTerms(u"login API"_s))),
        QStringList({ u"thread:1"_s, u"thread:3"_s }));
    EXPECT_EQ(ids(filterChatDeckItems(items, std::nullopt, chatSearchTerms(u"i n"_s))).size(), 5);
    EXPECT_TRUE(filterChatDeckItems(items, std::nullopt, chatSearchTerms(u"gin na"_s)).size() == 0)
        << "a term never matches across two fields";
    EXPECT_EQ(ids(filterChatDeckItems(items, u"/p/web"_s, chatSearchTerms(u"login"_s))),
        QStringList({ u"thread:2"_s, u"thread:3"_s }));
    EXPECT_EQ(
        ids(filterChatDeckItems(items, u"/p/web"_s, {})), QStringList({ u"thread:2"_s, u"thread:3"_s, u"thread:4"_s }));
    EXPECT_TRUE(filterChatDeckItems(items, u""_s, {}).isEmpty()) << "an empty path is a folder like any other";
}

TEST(ChatDeckFilters, FolderPills)
{
    const QList<ChatDeckItem> items{
        card(u"1"_s, u"a"_s, u"api (old title)"_s, u"/p/api"_s, 3),
        card(u"2"_s, u"b"_s, u"api"_s, u"/p/api"_s, 7),
        card(u"3"_s, u"c"_s, u"api (same time)"_s, u"/p/api"_s, 7),
        card(u"4"_s, u"d"_s, u"Beta"_s, u"/p/beta"_s, 5),
        card(u"5"_s, u"e"_s, u"alpha"_s, u"/p/alpha"_s, 5),
        card(u"6"_s, u"f"_s, u"loose"_s, u""_s, 1),
    };
    const QList<ChatDeckFolderFilter> filters = chatDeckFolderFilters(items);
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters.at(0), (ChatDeckFolderFilter{ u"/p/api"_s, u"api"_s, at(7) }))
        << "the latest date, and the title of the first item that has it";
    EXPECT_EQ(filters.at(1).title, u"alpha"_s) << "equal dates: by title, case ignored";
    EXPECT_EQ(filters.at(2).title, u"Beta"_s);
    EXPECT_EQ(filters.at(3).id, QString());
}

TEST(ChatDeckFilters, StatusFollowsTheMostUrgentRule)
{
    struct Case {
        const char *what;
        ChatFacts facts;
        ChatDeckStatus expected;
    };
    const QList<Case> cases{
        { "a plan and a permission", { .waitsForAnswer = true, .waitsForApproval = true },
            ChatDeckStatus::NeedsResponse },
        { "a permission", { .waitsForApproval = true, .isWorking = true }, ChatDeckStatus::NeedsApproval },
        { "working, finished unseen and cut short",
            { .isWorking = true, .isUnseenCompleted = true, .endsInterrupted = true }, ChatDeckStatus::Working },
        { "finished unseen and cut short", { .isUnseenCompleted = true, .endsInterrupted = true },
            ChatDeckStatus::Completed },
        { "cut short", { .endsInterrupted = true }, ChatDeckStatus::Interrupted },
        { "idle, with a tint left", { .runTint = ReasoningEnergyTint::Purple }, ChatDeckStatus::Done },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chatDeckStatus(c.facts), c.expected) << c.what;
        EXPECT_EQ(ListedChat(ChatDeckItem(), c.facts).status, c.expected) << c.what;
    }
    EXPECT_EQ(chatDeckStatusTitle(ChatDeckStatus::NeedsResponse), u"Needs your response"_s);
    EXPECT_EQ(chatDeckStatusTitle(ChatDeckStatus::Interrupted), u"Interrupted"_s);
}

TEST(ChatDeckFilters, SelectionAndTheShownChat)
{
    FakeChatDeckWindow window;
    const ClaudeThreadSummary a = thread(u"A"_s, 1);
    const ClaudeThreadSummary b = thread(u"B"_s, 1);
    const PendingSidebarThread chat = pendingChat(u"n"_s, 1);

    window.selectedID = u"A"_s;
    EXPECT_TRUE(isSelectedChatDeckSource(a, window.listing().selection));
    EXPECT_FALSE(selectChatDeckSource(a, window.listing().selection, window)) << "already selected: nothing reloads";
    EXPECT_TRUE(window.selectedThreads.isEmpty());
    window.selected = b;
    EXPECT_TRUE(isSelectedChatDeckSource(b, window.listing().selection)) << "the shown summary counts too";

    window.selectedID.reset();
    window.selected.reset();
    window.composing = true;
    window.activeContext = chat.composingContextID;
    EXPECT_TRUE(isSelectedChatDeckSource(chat, window.listing().selection));
    EXPECT_FALSE(selectChatDeckSource(chat, window.listing().selection, window));
    EXPECT_TRUE(selectChatDeckSource(a, window.listing().selection, window)) << "a thread while a new chat is shown";
    EXPECT_EQ(window.selectedThreads, QStringList{ u"A"_s });
    EXPECT_TRUE(selectChatDeckSource(chat, window.listing().selection, window));
    EXPECT_EQ(window.selectedContexts, QList<QUuid>{ chat.composingContextID });

    // The pane still shows the draft although the window no longer composes in that context.
    const QString draft = u"draft:"_s + chat.composingContextID.toString(QUuid::WithoutBraces).toUpper();
    const ChatFacts drafted{ .renderID = draft };
    ChatDeckSelection shown;
    EXPECT_FALSE(isCurrentChat(chat, drafted, shown));
    shown.conversationRenderID = draft;
    EXPECT_TRUE(isCurrentChat(chat, drafted, shown));
    EXPECT_FALSE(isCurrentChat(a, { .renderID = u"thread:A"_s }, shown));
    shown.conversationRenderID = u"thread:B"_s;
    EXPECT_TRUE(isCurrentChat(b, { .renderID = u"thread:B"_s }, shown)) << "by render id, without a selection";
    EXPECT_FALSE(isCurrentChat(thread(u"  "_s, 1), {}, shown)) << "no render id for a blank thread id";
    window.shownRenderID = u"thread:  "_s;
    window.folderList = { folder(u"/p"_s, u"p"_s, { thread(u"  "_s, 1) }) };
    EXPECT_FALSE(window.listing().chats.first().facts.renderID) << "the window gives a blank id none";
}
