#include "fake_chat_deck_window.h"
#include "viewmodel/chats/chat_deck_filters.h"
#include "viewmodel/chats/chat_deck_rows.h"
#include "viewmodel/chats/notch_overlay_controls.h"
#include "viewmodel/chats/notch_panel_order.h"
#include "viewmodel/chats/notch_pill.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace DeckFixture;
using Section = ChatDeckOverviewViewModel::Section;

namespace {

ListedChat listedThread(const QString &id, int minute, ChatFacts facts = {})
{
    ChatDeckItem::Fields fields;
    fields.source = thread(id, minute);
    fields.id = ChatDeckItemID::forThread(id);
    fields.title = u"thread "_s + id;
    fields.folderTitle = u"api"_s;
    fields.projectPath = u"/p/api"_s;
    fields.lastMessageAt = at(minute);
    if (!facts.renderID)
        facts.renderID = u"thread:"_s + id;
    return ListedChat(ChatDeckItem(std::move(fields)), std::move(facts));
}

ListedChat listedDraft(const QString &id, int minute, ChatFacts facts = {})
{
    const PendingSidebarThread chat = pendingChat(id, minute);
    ChatDeckItem::Fields fields;
    fields.source = chat;
    fields.id = ChatDeckItemID::forPending(id);
    fields.title = chat.title;
    fields.folderTitle = chat.folderTitle;
    fields.projectPath = chat.projectPath;
    fields.lastMessageAt = at(minute);
    facts.renderID = u"draft:"_s + chat.composingContextID.toString(QUuid::WithoutBraces).toUpper();
    return ListedChat(ChatDeckItem(std::move(fields)), std::move(facts));
}

QStringList ids(const QList<ListedChat> &chats)
{
    QStringList out;
    for (const ListedChat &chat : chats)
        out.append(chat.item.id());
    return out;
}

} // namespace

TEST(ChatDeckRows, ACardShowsItsChatsFacts)
{
    struct Case {
        const char *what;
        ListedChat chat;
        int status;
        QString tint;
        bool canArchive;
    };
    const QList<Case> cases{
        { "a working thread", listedThread(u"A"_s, 5, { .isWorking = true, .runTint = ReasoningEnergyTint::Purple }),
            ChatDeckCardModel::Working, u"purple"_s, false },
        { "an approval over the work", listedThread(u"A"_s, 5, { .waitsForApproval = true, .isWorking = true }),
            ChatDeckCardModel::NeedsApproval, QString(), false },
        { "cut short", listedThread(u"A"_s, 5, { .endsInterrupted = true }), ChatDeckCardModel::Interrupted, QString(),
            true },
        { "a new chat is never archived", listedDraft(u"n"_s, 5), ChatDeckCardModel::Done, QString(), false },
    };
    for (const Case &c : cases) {
        const ChatDeckCardModel::Row row = ChatDeckRows::cardRow(
            ChatDeckRows::cardFace(c.chat.item), c.chat, c.chat.item.id(), std::nullopt, at(65));
        EXPECT_EQ(row.status, c.status) << c.what;
        EXPECT_EQ(row.statusTitle, chatDeckStatusTitle(c.chat.status)) << c.what;
        EXPECT_EQ(row.energyTint, c.tint) << c.what;
        EXPECT_EQ(row.canArchive, c.canArchive) << c.what;
        EXPECT_TRUE(row.isHero) << c.what;
        EXPECT_FALSE(row.isFocused) << c.what;
        EXPECT_EQ(row.age, u"1h"_s) << c.what;
    }
    EXPECT_EQ(ChatDeckRows::cardRow(ChatDeckRows::cardFace(cases[0].chat.item), cases[0].chat, std::nullopt,
                  cases[0].chat.item.id(), at(5))
                  .accessibleLabel,
        u"Thread A, api, Working"_s);
}

TEST(ChatDeckRows, TheShownChatAndThePills)
{
    ChatListing listing;
    listing.chats = { listedThread(u"A"_s, 3), listedThread(u"B"_s, 2), listedDraft(u"n"_s, 1) };
    const QList<ChatDeckItem> items = listing.items();
    EXPECT_EQ(ChatDeckRows::shownChatID(items, listing), std::nullopt) << "nothing shown";
    listing.selection.conversationRenderID = u"thread:B"_s;
    EXPECT_EQ(ChatDeckRows::shownChatID(items, listing), u"thread:B"_s) << "by what the pane shows";
    listing.selection.threadID = u"A"_s;
    EXPECT_EQ(ChatDeckRows::shownChatID(items, listing), u"thread:A"_s) << "the first in the deck's order";

    const QList<ChatDeckFolderFilterModel::Row> pills = ChatDeckRows::folderPills(items, u"/p/api"_s);
    ASSERT_EQ(pills.size(), 2);
    EXPECT_EQ(pills.at(0).id, u"/p/api"_s);
    EXPECT_TRUE(pills.at(0).isSelected);
    EXPECT_FALSE(pills.at(1).isSelected);

    const QList<NotchFilterPillModel::Row> notch = NotchOverlayControls::pills(
        { ChatDeckStatus::Working }, ChatDeckFilters::chatDeckFolderFilters(items), std::nullopt, std::nullopt);
    QStringList notchIDs;
    for (const NotchFilterPillModel::Row &pill : notch)
        notchIDs.append(pill.id);
    EXPECT_EQ(notchIDs, QStringList({ u"all"_s, u"status:Working"_s, u"/p/api"_s, u"/work/scratch"_s }));
    EXPECT_TRUE(notch.at(0).isSelected);
}

TEST(NotchPill, CirclesTitleAndRunFromTheListing)
{
    ChatListing listing;
    listing.chats
        = { listedThread(u"busy"_s, 9, { .isWorking = true }), listedThread(u"cut"_s, 8, { .endsInterrupted = true }),
              listedThread(u"unseen"_s, 7, { .isUnseenCompleted = true, .unseenCompletedAt = at(20) }),
              listedThread(u"idle"_s, 6), listedDraft(u"asking"_s, 5, { .waitsForAnswer = true }) };
    listing.selection.threadID = u"busy"_s;
    listing.selection.thread = thread(u"busy"_s, 9, u"  fix login"_s);
    EXPECT_EQ(ids(NotchPill::floatingChats(listing, Section::Threads, false)),
        QStringList({ u"thread:unseen"_s, u"pending:asking"_s }))
        << "without the shown chat";
    EXPECT_EQ(ids(NotchPill::floatingChats(listing, Section::Usage, false)),
        QStringList({ u"thread:busy"_s, u"thread:unseen"_s, u"pending:asking"_s }));
    EXPECT_TRUE(NotchPill::floatingChats(listing, Section::Threads, true).isEmpty()) << "the deck is open";

    EXPECT_EQ(NotchPill::title(listing, Section::Threads), u"Fix login"_s);
    EXPECT_EQ(NotchPill::glassID(listing, Section::Threads), u"thread:busy"_s);
    EXPECT_EQ(NotchPill::contextMenuThreadID(listing, Section::Threads, false), u"busy"_s);
    EXPECT_EQ(NotchPill::currentRunTint(listing, Section::Threads), std::nullopt) << "its run does not work";
    listing.shownRun = { true, std::nullopt, 2.6 };
    EXPECT_EQ(NotchPill::currentRunTint(listing, Section::Threads), ReasoningEnergyTint::Blue);
    EXPECT_EQ(NotchPill::currentRunTint(listing, Section::Skills), std::nullopt);
    EXPECT_EQ(NotchPill::currentRunIntensity(listing), 2.6);
    listing.shownRun = {};
    EXPECT_EQ(NotchPill::currentRunIntensity(listing), 1.8);

    const QList<NotchPanelOrder::Entry> entries = NotchPanelOrder::entries(listing);
    EXPECT_EQ(entries.first().item.id(), u"thread:unseen"_s) << "an unseen completion first";
    EXPECT_EQ(entries.first().completionSortDate, at(20));
}
