#include "fake_notch_chat_window.h"
#include "item_model_tester.h"
#include "qt_test_printers.h"
#include "test_environment.h"
#include "viewmodel/chats/notch_bar_view_model.h"
#include "viewmodel/chats/notch_chat_preview_view_model.h"
#include "viewmodel/chats/notch_panel_view_model.h"
#include "viewmodel/transcript/chat_transcript_preview.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace DeckFixture;
using namespace std::chrono_literals;

namespace {

// Every signal a list model sends, by kind.
struct ModelSignals {
    explicit ModelSignals(QAbstractItemModel *model)
        : data(model, &QAbstractItemModel::dataChanged)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , reset(model, &QAbstractItemModel::modelReset)
        , layout(model, &QAbstractItemModel::layoutChanged)
    { }
    qsizetype structural() const
    {
        return inserted.size() + removed.size() + moved.size() + reset.size() + layout.size();
    }
    void clear()
    {
        for (QSignalSpy *spy : { &data, &inserted, &removed, &moved, &reset, &layout })
            spy->clear();
    }
    QSignalSpy data, inserted, removed, moved, reset, layout;
};

QStringList cardIDs(const NotchPanelCardModel &cards)
{
    QStringList out;
    for (const NotchPanelCardModel::Row &row : cards.rows())
        out.append(row.id);
    return out;
}

bool circlesShowPreview(NotchBarViewModel &bar, const QString &chatID)
{
    const int row = bar.floatingChats()->rowOfChat(chatID);
    return row >= 0 && bar.floatingChats()->rows().at(row).showsPreview;
}

class NotchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.folderList = {
            folder(u"/p/api"_s, u"api"_s, { thread(u"A"_s, 50, u"fix login"_s), thread(u"B"_s, 40, u"Add search"_s) }),
            folder(u"/p/web"_s, u"web"_s, { thread(u"C"_s, 30, u"Dark mode"_s), thread(u"D"_s, 20, u"Login page"_s) }),
        };
        window.selectedID = u"B"_s;
        window.selected = window.folderList.at(0).threads.at(1);
    }

    // The window changed: the panel's gate passes on the virtual clock.
    void touch()
    {
        window.touch();
        clock.advance(400ms);
    }

    VirtualClock clock;
    FakeNotchChatWindow window;
};

} // namespace

TEST_F(NotchTest, PanelListsFiltersAndSearchesByID)
{
    NotchPanelViewModel panel(window, window.feed(), clock);
    ItemModelTester cardsTester(panel.cards());
    ItemModelTester pillsTester(panel.pills());
    panel.appear();
    clock.advance(16ms);
    EXPECT_TRUE(panel.hasSettled());
    EXPECT_EQ(cardIDs(*panel.cards()), (QStringList{ u"thread:A"_s, u"thread:B"_s, u"thread:C"_s, u"thread:D"_s }));
    EXPECT_EQ(panel.scrollTargetID(), u"thread:B"_s) << "the chat the window shows";
    EXPECT_EQ(panel.cards()->rows().at(0).title, u"Fix login"_s);
    EXPECT_EQ(panel.cards()->rows().at(0).accessibleLabel, u"Fix login, api, Done"_s);

    // Statuses appear as pills only once some chat has them; unseen finished runs go first.
    window.busyThreads = { u"C"_s };
    window.unseen = { u"D"_s };
    window.completions.insert(u"D"_s, at(60));
    touch();
    QStringList pills;
    for (const NotchFilterPillModel::Row &pill : panel.pills()->rows())
        pills.append(pill.title);
    EXPECT_EQ(pills, (QStringList{ u"All"_s, u"Working"_s, u"Completed"_s, u"api"_s, u"web"_s }));
    EXPECT_EQ(cardIDs(*panel.cards()).first(), u"thread:D"_s);

    struct Case {
        QString pill;
        QString query;
        QStringList shown;
    };
    const Case cases[] = {
        { u"status:Working"_s, {}, { u"thread:C"_s } },
        { u"status:Completed"_s, {}, { u"thread:D"_s } },
        { u"/p/api"_s, {}, { u"thread:A"_s, u"thread:B"_s } },
        { u"/p/api"_s, u"login"_s, { u"thread:A"_s } },
        { u"all"_s, u"login"_s, { u"thread:D"_s, u"thread:A"_s } },
        { u"all"_s, u"nothing like it"_s, {} },
    };
    for (const Case &c : cases) {
        panel.choosePill(c.pill);
        panel.setSearchQuery(c.query);
        EXPECT_EQ(panel.selectedPillID(), c.pill);
        EXPECT_EQ(cardIDs(*panel.cards()), c.shown) << c.pill.toStdString() << " " << c.query.toStdString();
    }
    EXPECT_TRUE(panel.isEmpty());
    EXPECT_EQ(panel.emptyText(), u"No matching chats"_s);
    panel.closeSearch();
    EXPECT_EQ(panel.searchQuery(), QString());
    EXPECT_EQ(panel.cards()->rowCount(), 4);

    // A status filter whose last chat stops working falls back to all.
    panel.choosePill(u"status:Working"_s);
    window.busyThreads.clear();
    touch();
    EXPECT_EQ(panel.selectedPillID(), u"all"_s);
    EXPECT_EQ(panel.cards()->rowCount(), 4);
}

// A view that answers the cards of a pass by changing the panel (a search typed, as a new card is
// made) is heard once the models are done: the pass ends whole, the next one shows the search.
TEST_F(NotchTest, AChangeMadeWhileAPassAnnouncesIsShownNext)
{
    window.busyThreads = { u"C"_s };
    NotchPanelViewModel panel(window, window.feed(), clock);
    panel.appear();
    clock.advance(16ms);
    panel.choosePill(u"status:Working"_s);
    ASSERT_EQ(cardIDs(*panel.cards()), QStringList{ u"thread:C"_s });

    QObject context;
    QObject::connect(
        panel.cards(), &QAbstractItemModel::rowsInserted, &context, [&] { panel.setSearchQuery(u"login"_s); });
    QSignalSpy filters(&panel, &NotchPanelViewModel::filtersChanged);
    window.busyThreads.clear();
    touch();
    EXPECT_EQ(panel.selectedPillID(), u"all"_s);
    EXPECT_EQ(cardIDs(*panel.cards()), (QStringList{ u"thread:A"_s, u"thread:D"_s }));
    EXPECT_EQ(filters.count(), 1) << "the fall-back is announced once";
}

TEST_F(NotchTest, RunStateChangeUpdatesOneCardAndAnUnchangedRefreshNothing)
{
    NotchPanelViewModel panel(window, window.feed(), clock);
    ItemModelTester cardsTester(panel.cards());
    panel.appear();
    clock.advance(16ms);
    ModelSignals cards(panel.cards());
    ModelSignals pills(panel.pills());

    touch();
    EXPECT_EQ(cards.data.size() + cards.structural(), 0) << "unchanged";
    EXPECT_EQ(pills.data.size() + pills.structural(), 0);

    window.permissionThreads = { u"C"_s };
    touch();
    EXPECT_EQ(cards.structural(), 0);
    ASSERT_EQ(cards.data.size(), 1);
    const QModelIndex changed = cards.data.at(0).at(0).value<QModelIndex>();
    EXPECT_EQ(panel.cards()->rows().at(changed.row()).id, u"thread:C"_s);
    EXPECT_EQ(panel.cards()->rows().at(changed.row()).status, int(ChatDeckStatus::NeedsApproval));

    cards.clear();
    window.busyThreads = { u"D"_s };
    window.threadTints.insert(u"D"_s, ReasoningEnergyTint::Purple);
    touch();
    ASSERT_EQ(cards.data.size(), 1);
    EXPECT_EQ(panel.cards()->rows().at(3).energyTint, u"purple"_s);
    EXPECT_EQ(cards.structural(), 0);
}

TEST_F(NotchTest, PanelCardsOpenPrefetchAndAskForImages)
{
    window.pending = { pendingChat(u"n1"_s, 45) };
    NotchPanelViewModel panel(window, window.feed(), clock);
    panel.appear();
    clock.advance(16ms);
    QSignalSpy selected(&panel, &NotchPanelViewModel::itemSelected);
    QSignalSpy menus(&panel, &NotchPanelViewModel::contextMenuRequested);
    panel.selectCard(u"thread:C"_s);
    panel.selectCard(u"thread:gone"_s);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<ChatDeckItem>().id(), u"thread:C"_s);

    panel.prefetchCard(u"thread:A"_s);
    panel.prefetchCard(u"pending:n1"_s);
    EXPECT_EQ(window.prefetched, QStringList{ u"A"_s }) << "a new chat has nothing to prefetch";
    panel.refreshCardImages(u"thread:A"_s);
    panel.refreshCardImages(u"thread:A"_s);
    EXPECT_EQ(window.imageLoads, QStringList{ u"A"_s }) << "once per activity";
    panel.requestContextMenu(u"pending:n1"_s);
    panel.requestContextMenu(u"thread:A"_s);
    EXPECT_EQ(menus.size(), 1);

    window.threadImages.insert(u"A"_s, { u"/x/a.png"_s });
    window.imageRevisions.insert(u"A"_s, 1);
    touch();
    const int row = panel.cards()->rowOfItem(u"thread:A"_s);
    EXPECT_TRUE(panel.cards()->rows().at(row).showsPeek);
    panel.recordImageTint(u"thread:A"_s, u"/x/a.png"_s, QVariant(QVariantList{ 1.0, 0.0, 0.0 }));
    EXPECT_EQ(panel.cards()->rows().at(row).glowColor, QColor::fromRgbF(1, 0, 0));
    panel.recordImageTint(u"thread:A"_s, u"/x/a.png"_s, QVariant());
    EXPECT_FALSE(panel.cards()->rows().at(row).glowColor.isValid()) << "a failed load takes its glow away";
}

TEST_F(NotchTest, PillOpensItsPanelOnHoverIntentAndClosesAfterLeaving)
{
    NotchBarViewModel bar(window, window.feed(), window, clock);
    EXPECT_EQ(bar.pillTitle(), u"Add search"_s);
    EXPECT_EQ(bar.accessibleLabel(), u"Add search. Show recent chats"_s);

    bar.pointerHoverChanged(true);
    clock.advance(100ms);
    EXPECT_FALSE(bar.isOverlayOpen());
    clock.advance(30ms);
    ASSERT_TRUE(bar.showsOverlay());
    NotchPanelViewModel *first = bar.overlayPanel();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->panelWidth(), 400);

    // Leaving the pill for the panel keeps it; leaving both closes it 0.26 s later.
    bar.pointerHoverChanged(false);
    clock.advance(100ms);
    first->reportHover(true);
    clock.advance(500ms);
    EXPECT_TRUE(bar.isOverlayOpen());
    first->reportHover(false);
    clock.advance(250ms);
    EXPECT_TRUE(bar.isOverlayOpen());
    clock.advance(20ms);
    EXPECT_FALSE(bar.isOverlayOpen());

    // A click opens a fresh panel; Escape closes it.
    bar.click();
    EXPECT_TRUE(bar.isOverlayOpen());
    EXPECT_NE(bar.overlayPanel(), first);
    bar.escapePressed();
    EXPECT_FALSE(bar.isOverlayOpen());

    // Docked, hover opens nothing and a click neither.
    bar.setSidebarDocked(true);
    bar.pointerHoverChanged(true);
    clock.advance(1s);
    bar.click();
    EXPECT_FALSE(bar.isOverlayOpen());
    EXPECT_EQ(bar.pillHint(), u"Recent chats are in the sidebar"_s);
}

// The panel's entry and the pill's exit come in either order: a quick move reports the panel first.
// Either way the panel stays while the pointer is in one of the two. A click right after hover opened
// the panel keeps it open (the user clicked to open it); the next click closes it.
TEST_F(NotchTest, PanelStaysForAQuickMoveAndAClickAfterHoverKeepsItOpen)
{
    NotchBarViewModel bar(window, window.feed(), window, clock);
    bar.pointerHoverChanged(true);
    clock.advance(NotchBarViewModel::hoverIntentDelay);
    ASSERT_TRUE(bar.isOverlayOpen());
    NotchPanelViewModel *panel = bar.overlayPanel();
    ASSERT_TRUE(panel);

    panel->reportHover(true);
    bar.pointerHoverChanged(false);
    clock.advance(1s);
    EXPECT_TRUE(bar.isOverlayOpen()) << "the pointer is in the panel";

    // Back to the pill the same way: the pill first, then the panel's exit.
    bar.pointerHoverChanged(true);
    panel->reportHover(false);
    clock.advance(1s);
    EXPECT_TRUE(bar.isOverlayOpen()) << "the pointer is on the pill";

    // The pointer went and came back: the panel has been seen, a click closes it.
    bar.click();
    EXPECT_FALSE(bar.isOverlayOpen());
    bar.pointerHoverChanged(false);

    // Hover opens it as the user goes to click: the click keeps it, the next one closes it.
    bar.pointerHoverChanged(true);
    clock.advance(NotchBarViewModel::hoverIntentDelay);
    ASSERT_TRUE(bar.isOverlayOpen());
    bar.click();
    EXPECT_TRUE(bar.isOverlayOpen());
    clock.advance(1s);
    EXPECT_TRUE(bar.isOverlayOpen());
    bar.click();
    EXPECT_FALSE(bar.isOverlayOpen());
    bar.click();
    EXPECT_TRUE(bar.isOverlayOpen()) << "every click on a closed panel opens it";
}

TEST_F(NotchTest, PanelNewChatAndPickedChatGoThroughThePill)
{
    NotchBarViewModel bar(window, window.feed(), window, clock);
    QSignalSpy sections(&bar, &NotchBarViewModel::selectedSectionChanged);
    bar.setSelectedSection(NotchBarViewModel::Section::Skills);
    bar.click();
    ASSERT_TRUE(bar.overlayPanel());
    bar.overlayPanel()->requestNewChat();
    EXPECT_EQ(window.startedIn, QStringList{ u"/work/current"_s }) << "a new chat in the current project";
    EXPECT_EQ(bar.selectedSection(), NotchBarViewModel::Section::Threads);
    EXPECT_FALSE(bar.isOverlayOpen());

    bar.click();
    bar.overlayPanel()->selectCard(u"thread:D"_s);
    EXPECT_EQ(window.selectedThreads, QStringList{ u"D"_s });
    EXPECT_FALSE(bar.isOverlayOpen());
}

TEST_F(NotchTest, CirclesShowWorkWaitingAndUnseenRunsUntilOpened)
{
    NotchBarViewModel bar(window, window.feed(), window, clock);
    NotchFloatingChatModel &circles = *bar.floatingChats();
    ItemModelTester tester(&circles);
    EXPECT_EQ(circles.rowCount(), 0);

    window.busyThreads = { u"C"_s, u"B"_s };
    window.threadTints.insert(u"C"_s, ReasoningEnergyTint::Purple);
    window.touch();
    ASSERT_EQ(circles.rowCount(), 1) << "the shown chat has no circle";
    EXPECT_EQ(circles.rows().at(0).id, u"thread:C"_s);
    EXPECT_EQ(circles.rows().at(0).monogram, u"W"_s);
    EXPECT_EQ(circles.rows().at(0).accessibleLabel, u"Dark mode, Working"_s);
    EXPECT_EQ(circles.rows().at(0).energyTint, u"purple"_s);
    EXPECT_EQ(bar.runTint(), u"blue"_s) << "the shown chat works: the pill's rim";

    ModelSignals signals_(&circles);
    window.permissionThreads = { u"C"_s };
    window.touch();
    EXPECT_EQ(signals_.structural(), 0);
    EXPECT_EQ(signals_.data.size(), 1);
    EXPECT_EQ(circles.rows().at(0).badge, NotchFloatingChatModel::ApprovalBadge) << "waiting for approval";

    // Finished unseen: shown until opened, or dismissed.
    window.permissionThreads.clear();
    window.busyThreads.clear();
    window.unseen = { u"C"_s, u"D"_s };
    window.touch();
    ASSERT_EQ(circles.rowCount(), 2);
    bar.circleHoverChanged(u"thread:D"_s, true);
    EXPECT_TRUE(circles.rows().at(circles.rowOfChat(u"thread:D"_s)).showsDismissControl);
    bar.dismissCircle(u"thread:D"_s);
    EXPECT_EQ(window.dismissedCompletions, QStringList{ u"D"_s });
    EXPECT_EQ(circles.rowCount(), 1);

    bar.activateCircle(u"thread:C"_s);
    EXPECT_EQ(window.selectedThreads, QStringList{ u"C"_s });
    window.unseen.clear(); // the window marks it seen once shown
    window.touch();
    EXPECT_EQ(circles.rowCount(), 0);

    // While the deck is open there are no circles.
    window.busyThreads = { u"A"_s };
    bar.setDeckOpen(true);
    EXPECT_EQ(circles.rowCount(), 0);
}

TEST_F(NotchTest, CirclePreviewOpensOnHoverAndRefreshesWhileTheChatWorks)
{
    NotchBarViewModel bar(window, window.feed(), window, clock);
    ChatMessage question;
    question.id = u"m1"_s;
    question.role = ChatMessage::Role::User;
    question.text = u"Make the page dark"_s;
    window.threadMessages.insert(u"C"_s, { question });
    window.busyThreads = { u"C"_s };
    window.touch();

    bar.circleHoverChanged(u"thread:C"_s, true);
    clock.advance(200ms);
    NotchChatPreviewViewModel *preview = bar.preview(u"thread:C"_s);
    ASSERT_TRUE(preview);
    EXPECT_EQ(window.previewPrefetches, QStringList{ u"C"_s });
    EXPECT_TRUE(preview->isLive());
    // What the preview's page shows of what it is handed.
    const QList<ChatMessage> shown = ChatTranscriptPreview::previewMessages(preview->messages().messages,
        preview->conversationID(), preview->isLive(), [](const AgentRunRecord &) { return false; });
    ASSERT_EQ(shown.size(), 2) << "a Thinking row while nothing shows the work";
    EXPECT_EQ(shown.at(1).text, u"Thinking"_s);
    EXPECT_EQ(shown.at(1).id, u"notch-preview-thinking-notch-preview:thread:C"_s);
    EXPECT_EQ(preview->accessibleLabel(), u"Preview of Dark mode in web"_s);
    const int refreshes = preview->refreshCount();
    clock.advance(300ms);
    EXPECT_GE(preview->refreshCount(), refreshes + 2) << "live every 100 ms";

    // Leaving circle and preview closes it 0.26 s later; coming back in time keeps it.
    bar.circleHoverChanged(u"thread:C"_s, false);
    clock.advance(200ms);
    bar.previewHoverChanged(u"thread:C"_s, true);
    clock.advance(500ms);
    EXPECT_TRUE(circlesShowPreview(bar, u"thread:C"_s));
    bar.previewHoverChanged(u"thread:C"_s, false);
    clock.advance(300ms);
    EXPECT_FALSE(circlesShowPreview(bar, u"thread:C"_s));
    EXPECT_EQ(bar.preview(u"thread:C"_s), nullptr) << "a closed preview stops refreshing";

    // A quick move into the preview reports its entry before the circle's exit: it stays open.
    bar.circleHoverChanged(u"thread:C"_s, true);
    bar.previewHoverChanged(u"thread:C"_s, true);
    bar.circleHoverChanged(u"thread:C"_s, false);
    clock.advance(1s);
    EXPECT_TRUE(circlesShowPreview(bar, u"thread:C"_s));
    bar.circleHoverChanged(u"thread:C"_s, true);
    bar.previewHoverChanged(u"thread:C"_s, false);
    clock.advance(1s);
    EXPECT_TRUE(circlesShowPreview(bar, u"thread:C"_s)) << "back on the circle";
}
