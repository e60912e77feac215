#include "../../viewmodel/chats/fake_chat_deck_window.h"
#include "item_model_tester.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"
#include "viewmodel/chats/chat_deck_refresh_gate.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace DeckFixture;
using namespace std::chrono_literals;
using Section = ChatDeckOverviewViewModel::Section;

namespace {

QStringList cardIDs(ChatDeckOverviewViewModel &overview)
{
    QStringList ids;
    for (const ChatDeckCardModel::Row &row : overview.cards()->rows())
        ids.append(row.id);
    return ids;
}

// A window of three threads in two folders, thread B shown, and an overview of it with what it
// tells the shell recorded.
struct DeckTest : testing::Test {
    VirtualClock clock;
    FakeChatDeckWindow window;
    ChatDeckOrderModel order;
    std::unique_ptr<ChatDeckOverviewViewModel> overview;
    QList<QRectF> heroFrames;
    QList<std::pair<QRectF, QString>> zooms;
    int dismissals = 0;
    QList<int> scrolls;

    void SetUp() override
    {
        window.folderList = { folder(u"/p/api"_s, u"api"_s, { thread(u"A"_s, 30), thread(u"B"_s, 20) }),
            folder(u"/p/web"_s, u"web"_s, { thread(u"C"_s, 10) }) };
        window.selectedID = u"B"_s;
    }

    ChatDeckOverviewViewModel &make()
    {
        overview = std::make_unique<ChatDeckOverviewViewModel>(window, window.feed(), order, clock);
        QObject::connect(overview.get(), &ChatDeckOverviewViewModel::heroCardFrameReported,
            [this](const QRectF &frame) { heroFrames.append(frame); });
        QObject::connect(overview.get(), &ChatDeckOverviewViewModel::zoomIntoChatRequested,
            [this](const QRectF &frame, const ChatDeckItem &item) {
                zooms.append({ frame, item.id() });
            });
        QObject::connect(overview.get(), &ChatDeckOverviewViewModel::dismissRequested, [this] { ++dismissals; });
        QObject::connect(overview.get(), &ChatDeckOverviewViewModel::scrollToCardRequested,
            [this](int row) { scrolls.append(row); });
        return *overview;
    }

    // Mounted closed, then opened by the hero card's first frame, as the shell does.
    ChatDeckOverviewViewModel &openDeck()
    {
        ChatDeckOverviewViewModel &deck = make();
        deck.appear();
        clock.advance(16ms);
        deck.heroCardFrameChanged(QRectF(10, 20, 300, 268));
        deck.setOpen(true);
        return deck;
    }
};

} // namespace

TEST_F(DeckTest, GatePassesABurstOnceOrTwice)
{
    ChatDeckRefreshGate gate(clock);
    gate.bind(&window.feed());
    gate.bind(&window.feed());
    for (int i = 0; i < 100; ++i) {
        window.touch();
        clock.advance(3ms);
    }
    clock.advance(1000ms);
    EXPECT_GE(gate.revision(), 1);
    EXPECT_LE(gate.revision(), 2);

    gate.release();
    window.touch();
    clock.advance(1000ms);
    const int released = gate.revision();
    gate.bind(&window.feed());
    window.touch();
    clock.runDue();
    EXPECT_EQ(gate.revision(), released + 1);

    // A pass on its way when the window goes changes nothing.
    auto other = std::make_unique<FakeChatDeckWindow>();
    clock.advance(1000ms);
    gate.bind(&other->feed());
    other->touch();
    other.reset();
    clock.advance(1000ms);
    EXPECT_EQ(gate.revision(), released + 1);
}

TEST_F(DeckTest, AppearsWithTheShownChatAsHeroAndSettles)
{
    ChatDeckOverviewViewModel &deck = make();
    ItemModelTester cardsTester(deck.cards());
    ItemModelTester pillsTester(deck.folderFilters());
    deck.appear();
    EXPECT_EQ(deck.stableItemIDs(), QStringList({ u"thread:A"_s, u"thread:B"_s, u"thread:C"_s }));
    EXPECT_EQ(deck.heroID(), u"thread:B"_s);
    EXPECT_EQ(scrolls, QList<int>{ 1 });
    EXPECT_TRUE(deck.isTransitioning());
    EXPECT_FALSE(deck.isHeroAnchorReady());
    deck.heroCardFrameChanged(QRectF(1, 1, 10, 10));
    EXPECT_TRUE(heroFrames.isEmpty()) << "no report before the grid was centred on the hero";
    clock.advance(16ms);
    EXPECT_TRUE(deck.isHeroAnchorReady());
    EXPECT_EQ(deck.heroFrameRequest(), 1);
    deck.heroCardFrameChanged(QRectF(10, 20, 300, 268));
    EXPECT_EQ(heroFrames, QList<QRectF>{ QRectF(10, 20, 300, 268) });
    EXPECT_EQ(deck.plateCardRect(), QRectF(10, 20, 300, 268));

    deck.setOpen(true);
    EXPECT_EQ(deck.heroFrameRequest(), 2) << "opening asks the hero for its frame again";
    clock.advance(400ms);
    deck.setOpen(false);
    deck.setOpen(true);
    clock.advance(400ms);
    EXPECT_TRUE(deck.isTransitioning()) << "the second opening restarted the settle wait";
    clock.advance(80ms);
    EXPECT_FALSE(deck.isTransitioning());
    EXPECT_FALSE(deck.hasSettleTask());
    EXPECT_EQ(deck.folderFilters()->rows().size(), 2);
}

TEST_F(DeckTest, OrderHoldsWhileTransitioningThenFollowsActivity)
{
    ChatDeckOverviewViewModel &deck = openDeck();
    window.folderList[1].threads[0].lastMessageAt = at(40);
    window.touch();
    clock.advance(100ms);
    EXPECT_EQ(cardIDs(deck), QStringList({ u"thread:A"_s, u"thread:B"_s, u"thread:C"_s })) << "still opening";
    clock.advance(400ms);
    EXPECT_EQ(cardIDs(deck), QStringList({ u"thread:C"_s, u"thread:A"_s, u"thread:B"_s }));

    // Open and settled: a renamed chat keeps its place; a vanished one leaves the others in place.
    window.folderList[0].threads[0].title = u"renamed"_s;
    window.folderList[0].threads.removeAt(1);
    window.touch();
    clock.advance(400ms);
    EXPECT_EQ(cardIDs(deck), QStringList({ u"thread:C"_s, u"thread:A"_s }));
    EXPECT_EQ(deck.cards()->rows().at(1).title, u"Renamed"_s);

    deck.setOpen(false);
    window.folderList[0].threads[0].lastMessageAt = at(50);
    window.touch();
    clock.advance(1000ms);
    EXPECT_EQ(deck.refreshGate().isBound(), false);
    EXPECT_EQ(cardIDs(deck), QStringList({ u"thread:C"_s, u"thread:A"_s })) << "a closed deck does not follow";
}

TEST_F(DeckTest, SearchEscapeAndFolders)
{
    ChatDeckOverviewViewModel &deck = openDeck();
    deck.toggleSearch();
    deck.setSearchQuery(u"thread c"_s);
    EXPECT_EQ(cardIDs(deck), QStringList{ u"thread:C"_s });
    deck.handleEscape();
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(deck.isSearchActive());
    EXPECT_EQ(deck.searchQuery(), QString());
    EXPECT_EQ(cardIDs(deck).size(), 3);
    deck.handleEscape();
    EXPECT_EQ(dismissals, 1);

    deck.setSearchQuery(u"nothing"_s);
    EXPECT_TRUE(cardIDs(deck).isEmpty());
    EXPECT_EQ(deck.emptyStateText(), u"No chats match “nothing”."_s);
    deck.setSearchQuery(QString());
    deck.selectFolder(u"/p/web"_s);
    EXPECT_EQ(cardIDs(deck), QStringList{ u"thread:C"_s });
    EXPECT_EQ(deck.folderFilters()->rows().size(), 2) << "the pills come from all chats";
    deck.selectAllFolders();
    EXPECT_EQ(cardIDs(deck).size(), 3);
}

// A view that answers what a pass announces by changing the deck (a new folder's pill chosen at
// once) is heard once the models are done: the next pass shows what it chose.
TEST_F(DeckTest, AChangeMadeWhileAPassAnnouncesIsShownNext)
{
    ChatDeckOverviewViewModel &deck = openDeck();
    QObject context;
    QObject::connect(
        deck.folderFilters(), &QAbstractItemModel::rowsInserted, &context, [&] { deck.selectFolder(u"/p/docs"_s); });
    QSignalSpy cardsChanged(&deck, &ChatDeckOverviewViewModel::cardsChanged);
    window.folderList.append(folder(u"/p/docs"_s, u"docs"_s, { thread(u"D"_s, 5) }));
    window.touch();
    clock.advance(400ms);
    EXPECT_EQ(cardIDs(deck), QStringList{ u"thread:D"_s }) << "the folder the handler chose";
    EXPECT_EQ(deck.selectedProjectPath(), u"/p/docs"_s);
    EXPECT_EQ(cardsChanged.count(), 2) << "the pass, then the one after the change";
}

TEST_F(DeckTest, NewChatStartsInTheFilteredFolderWhenListed)
{
    ChatDeckOverviewViewModel &deck = openDeck();
    deck.setSelectedSection(Section::Usage);
    deck.selectFolder(u"/p/web"_s);
    deck.startNewChat();
    EXPECT_EQ(window.activeFolders, QStringList{ u"/p/web"_s });
    EXPECT_EQ(window.startedIn, QStringList{ u"/p/web"_s });
    EXPECT_EQ(deck.selectedSection(), Section::Threads);
    EXPECT_EQ(dismissals, 1);

    window.folderList.removeLast();
    window.touch();
    deck.startNewChat();
    EXPECT_EQ(window.startedIn.last(), window.currentProject) << "a folder no longer listed: the current project";
    EXPECT_EQ(window.activeFolders.size(), 1);

    deck.addFolder(QUrl());
    deck.addFolder(QUrl::fromLocalFile(u"/p/new"_s));
    EXPECT_EQ(window.addedFolders, QStringList{ u"/p/new"_s });
    deck.openSection(Section::Settings);
    EXPECT_EQ(deck.selectedSection(), Section::Settings);
    EXPECT_EQ(dismissals, 3);
}

TEST_F(DeckTest, OpeningArchivingPrefetchingARenamingCard)
{
    const PendingSidebarThread chat = pendingChat(u"n"_s, 5);
    window.pending = { chat };
    window.busyThreads = { u"C"_s };
    ChatDeckOverviewViewModel &deck = openDeck();
    deck.setSelectedSection(Section::Usage);

    deck.openCard(u"thread:C"_s, QRectF(5, 6, 300, 268));
    EXPECT_EQ(deck.selectedSection(), Section::Threads);
    EXPECT_EQ(deck.focusedID(), u"thread:C"_s);
    EXPECT_EQ(deck.plateCardRect(), QRectF(5, 6, 300, 268));
    EXPECT_FALSE(deck.isTransitioning());
    ASSERT_EQ(zooms.size(), 1);
    EXPECT_EQ(zooms[0], std::make_pair(QRectF(5, 6, 300, 268), u"thread:C"_s));
    EXPECT_TRUE(window.selectedThreads.isEmpty()) << "selecting belongs to the shell";

    deck.archiveCard(u"pending:n"_s);
    deck.archiveCard(u"thread:C"_s);
    deck.archiveCard(u"thread:A"_s);
    EXPECT_EQ(window.archived, QStringList{ u"A"_s });
    deck.prefetchCard(u"pending:n"_s);
    deck.prefetchCard(u"thread:B"_s);
    EXPECT_EQ(window.prefetched, QStringList{ u"B"_s });
    const auto rowOf = [&](const QString &id) { return deck.cards()->rows().at(deck.cards()->rowOfItem(id)); };
    EXPECT_FALSE(rowOf(u"thread:C"_s).canArchive);
    EXPECT_TRUE(rowOf(u"thread:A"_s).canArchive);
    EXPECT_FALSE(rowOf(u"pending:n"_s).canArchive);

    // Two folders list a thread with the same id: the first one's is renamed.
    ClaudeThreadSummary twin = thread(u"A"_s, 1, u"  fix the build  "_s);
    window.folderList.prepend(folder(u"/p/first"_s, u"first"_s, { twin }));
    window.touch();
    EXPECT_EQ(deck.renameInitialTitle(u"thread:A"_s), u"Fix the build"_s);
    EXPECT_EQ(deck.renameInitialTitle(u"pending:n"_s), QString());
    deck.renameChat(u"thread:A"_s, u"New title"_s);
    ASSERT_EQ(window.renames.size(), 1);
    EXPECT_EQ(window.renames[0], std::make_pair(u"A"_s, u"New title"_s));
}

TEST_F(DeckTest, OutsideTheThreadsSectionThereIsNoHero)
{
    ChatDeckOverviewViewModel &deck = make();
    deck.setSelectedSection(Section::Settings);
    deck.appear();
    EXPECT_EQ(deck.heroID(), QString());
    EXPECT_TRUE(deck.isHeroAnchorReady());
    ASSERT_FALSE(heroFrames.isEmpty());
    EXPECT_EQ(heroFrames.last(), QRectF());
    EXPECT_TRUE(scrolls.isEmpty());
}

TEST_F(DeckTest, CardRowsCarryStatusTintAndLooks)
{
    window.busyThreads = { u"A"_s };
    window.threadTints.insert(u"A"_s, ReasoningEnergyTint::Purple);
    window.folderList[0].threads[0].title = u"  fix login"_s;
    window.folderList[0].threads[0].provider = AIProvider::Codex;
    ChatDeckOverviewViewModel &deck = openDeck();
    const ChatDeckCardModel::Row &row = deck.cards()->rows().at(0);
    EXPECT_EQ(row.title, u"Fix login"_s);
    EXPECT_EQ(row.status, int(ChatDeckCardModel::Working));
    EXPECT_EQ(row.energyTint, u"purple"_s);
    EXPECT_EQ(row.providers, QStringList{ u"codex"_s });
    EXPECT_EQ(row.accessibleLabel, u"Fix login, api, Working"_s);
    EXPECT_EQ(row.previewText, u"Draft in progress"_s);
    EXPECT_TRUE(row.isDraftPreview);
    EXPECT_FALSE(row.isHero);
    EXPECT_TRUE(deck.cards()->rows().at(1).isHero);

    QSignalSpy changed(deck.cards(), &QAbstractItemModel::dataChanged);
    window.busyThreads.clear();
    window.touch();
    clock.advance(1000ms);
    ASSERT_EQ(changed.count(), 1) << "only the card whose status changed";
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 0);
}
