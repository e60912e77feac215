#include "app/window_qml_plugins.h"
#include "corpus_fixture.h"
#include "live_run_support.h"
#include "model/interrupted_run.h"
#include "new_chat_test_support.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "run_record_builder.h"
#include "storage/agent_run_store.h"
#include "test_environment.h"
#include "test_window.h"
#include "ui/effects/folder_dialog_start.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/assembly/window_parts.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"
#include "viewmodel/chats/notch_bar_view_model.h"
#include "viewmodel/chats/notch_panel_view_model.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/main_shell_state.h"
#include "wait_until.h"
#include "window_driver.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The chats of a window over the fixture corpus, on virtual time: the deck, the pill and the docked
// panel, driven with mouse and key events.
class ChatsWindow : public testing::Test, protected WindowDriver
{
protected:
    ChatsWindow()
        : WindowDriver(u"chats-"_s)
    { }
    ~ChatsWindow() override { closeWindow(); }

    void SetUp() override
    {
        copyCorpusToHome();
        vm.settingsFeature().setThreadVisibilityMaxAgeDays(0);
    }

    void openWindow(AppViewModel &viewModel, bool docked)
    {
        ASSERT_NO_FATAL_FAILURE(open(viewModel, docked));
        ASSERT_TRUE(parts());
        chats = parts()->chats();
        ASSERT_TRUE(waitUntil(
            [&] {
                ports.clock->advance(400ms);
                return primaryThreads(viewModel).size() >= corpusThreads;
            },
            20s));
    }

    // Time passes on the window's clock until the condition holds (the panel and the deck follow
    // the view model through throttled refreshes).
    bool settle(const std::function<bool()> &condition, std::chrono::milliseconds step = 50ms)
    {
        return waitUntilAdvancing(*ports.clock, step, condition, 20s);
    }

    static QList<ClaudeThreadSummary> primaryThreads(AppViewModel &viewModel)
    {
        QList<ClaudeThreadSummary> threads;
        for (const ClaudeThreadFolder &folder : viewModel.threadsFeature().state().folders.get()) {
            for (const ClaudeThreadSummary &thread : folder.threads) {
                if (thread.kind == ClaudeThreadKind::Primary)
                    threads.append(thread);
            }
        }
        return threads;
    }

    void openDeck()
    {
        QQuickItem *pill = named(u"notchPill"_s);
        ASSERT_TRUE(pill);
        QTest::mouseDClick(window, Qt::LeftButton, {}, pill->mapToScene(QPointF(30, pill->height() / 2)).toPoint());
        ASSERT_TRUE(chats->isDeckMounted());
        ASSERT_TRUE(
            settle([&] { return chats->isDeckOpen() && chats->deck() && chats->deck()->cards()->rowCount() > 0; }));
    }

    QQuickItem *deckCard(const QString &itemID) const { return named(u"deckCard:"_s + itemID); }

    void typeText(const QString &text)
    {
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
    }

    // The primary threads of the fixture corpus the window lists.
    static constexpr int corpusThreads = 6;

    TestPorts ports;
    AppViewModel vm{ ports.services() };
    ShellChatsViewModel *chats = nullptr;
};

} // namespace

// The deck opens from the pill with a card for every chat; a search narrows the cards, Escape
// first empties the search and then closes the deck; a picked card zooms into its chat, which is
// selected 48 ms into the zoom, and the deck is unmounted when the hand-over is done.
// The folder choosers open in the folder the last choice was made in while it is there, else in the
// home folder (never in the process's working folder).
TEST(FolderDialogStart, OpensWhereTheLastFolderWasChosenElseAtHome)
{
    const QString base = TestEnvironment::scratchHome() + u"/choices"_s;
    ASSERT_TRUE(QDir().mkpath(base + u"/a/b"_s));
    FolderDialogStart::remember(QUrl::fromLocalFile(base + u"/a/b"_s));
    EXPECT_EQ(FolderDialogStart::folder(), QUrl::fromLocalFile(base + u"/a"_s));
    FolderDialogStart::remember(QUrl(u"https://example.invalid/x"_s));
    EXPECT_EQ(FolderDialogStart::folder(), QUrl::fromLocalFile(base + u"/a"_s)) << "only a local folder counts";
    ASSERT_TRUE(QDir(base + u"/a"_s).removeRecursively());
    EXPECT_EQ(FolderDialogStart::folder(), QUrl::fromLocalFile(QDir::homePath()));
}

TEST_F(ChatsWindow, DeckShowsEveryChatSearchesAndZoomsIntoAPickedCard)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, false));
    const QList<ClaudeThreadSummary> threads = primaryThreads(vm);
    ASSERT_GE(threads.size(), 3);
    ASSERT_NO_FATAL_FAILURE(openDeck());
    ChatDeckOverviewViewModel *deck = chats->deck();
    const int pending = vm.conversationFeature().state().pendingSidebarThreads.get().size();
    EXPECT_EQ(deck->cards()->rowCount(), threads.size() + pending);
    for (const ClaudeThreadSummary &thread : threads)
        EXPECT_TRUE(settle([&] { return deckCard(u"thread:"_s + thread.id); })) << thread.id.toStdString();
    QTest::qWait(400); // for the picture only: it decides nothing
    shot(u"deck-open"_s);

    // Search.
    click(named(u"deckSearchButton"_s));
    ASSERT_TRUE(deck->isSearchActive());
    const ClaudeThreadSummary &searched = threads.at(1);
    const QString term = searched.title.split(u' ').first();
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *field = named(u"deckSearchField"_s);
        return field && field->hasActiveFocus();
    }));
    typeText(term);
    ASSERT_TRUE(settle([&] { return deck->searchQuery() == term; }));
    EXPECT_LT(deck->cards()->rowCount(), threads.size() + pending);
    EXPECT_GE(deck->cards()->rowOfItem(u"thread:"_s + searched.id), 0);
    shot(u"deck-search"_s);

    // Escape empties the search first, then closes the deck back into the chat.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(deck->searchQuery().isEmpty());
    EXPECT_TRUE(chats->isDeckOpen());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(chats->isDeckOpen());
    EXPECT_FALSE(chats->isDeckZoomingIntoChat());
    ports.clock->advance(219ms);
    EXPECT_TRUE(chats->isDeckMounted());
    ports.clock->advance(1ms);
    EXPECT_FALSE(chats->isDeckMounted());
    EXPECT_TRUE(waitUntil([&] { return !named(u"chatDeckOverview"_s); }));

    // A picked card (one in full view, not the shown chat): the zoom runs into it and its chat is
    // selected.
    ASSERT_NO_FATAL_FAILURE(openDeck());
    const auto inView = [&](const ClaudeThreadSummary &thread) {
        QQuickItem *card = deckCard(u"thread:"_s + thread.id);
        return card && card->mapRectToScene(card->boundingRect()).bottom() < window->height() - 20;
    };
    ASSERT_TRUE(settle([&] { return std::ranges::any_of(threads, inView); }));
    const auto pickedAt = std::ranges::find_if(threads, [&](const ClaudeThreadSummary &thread) {
        return inView(thread) && thread.id != vm.conversation()->selectedThreadID();
    });
    ASSERT_NE(pickedAt, threads.end());
    const ClaudeThreadSummary picked = *pickedAt;
    const int releases = chats->presentationReleaseToken();
    click(deckCard(u"thread:"_s + picked.id));
    EXPECT_TRUE(chats->isDeckZoomingIntoChat());
    EXPECT_FALSE(chats->isDeckOpen());
    ports.clock->advance(47ms);
    EXPECT_NE(vm.conversation()->selectedThreadID(), picked.id);
    ports.clock->advance(1ms);
    EXPECT_EQ(vm.conversation()->selectedThreadID(), picked.id);
    ports.clock->advance(122ms); // 170 ms into the zoom: the chat's presentation is released
    EXPECT_EQ(chats->presentationReleaseToken(), releases + 1);
    EXPECT_TRUE(chats->isPresentationReleasePresenting());
    ports.clock->advance(60ms);
    EXPECT_DOUBLE_EQ(chats->deckHandoffProgress(), 1);
    EXPECT_TRUE(chats->isDeckMounted());
    ports.clock->advance(190ms);
    EXPECT_FALSE(chats->isDeckMounted());
    EXPECT_DOUBLE_EQ(chats->deckHandoffProgress(), 0);
}

// Opening the deck again while it closes into the chat reveals it and stops the unmount; while it
// zooms into a picked card, opening does nothing. Docked, the panel is inert while the deck is up.
TEST_F(ChatsWindow, DeckReopenedWhileClosingStaysAndTheDockedPanelWaits)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, true));
    QQuickItem *docked = named(u"dockedChatSidebar"_s);
    ASSERT_TRUE(docked);
    ASSERT_NO_FATAL_FAILURE(openDeck());
    EXPECT_FALSE(docked->isEnabled());

    chats->closeDeck();
    ports.clock->advance(100ms);
    chats->openDeck();
    EXPECT_TRUE(chats->isDeckOpen());
    ports.clock->advance(300ms);
    EXPECT_TRUE(chats->isDeckMounted());
    EXPECT_TRUE(chats->isDeckOpen());

    const ClaudeThreadSummary picked = primaryThreads(vm).first();
    ASSERT_TRUE(settle([&] { return chats->deck()->item(u"thread:"_s + picked.id).has_value(); }));
    chats->zoomIntoDeckItem(QRectF(100, 100, 300, 200), *chats->deck()->item(u"thread:"_s + picked.id));
    chats->openDeck();
    EXPECT_FALSE(chats->isDeckOpen()) << "the zoom into the card goes on";
    ports.clock->advance(480ms);
    EXPECT_FALSE(chats->isDeckMounted());
    EXPECT_EQ(vm.conversation()->selectedThreadID(), picked.id);
    EXPECT_TRUE(waitUntil([&] { return docked->isEnabled(); }));
}

// Undocked, a click on the pill opens the recent-chats panel under it; a card there opens its chat
// and closes the panel.
TEST_F(ChatsWindow, PillOpensThePanelUnderItAndACardOpensItsChat)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, false));
    EXPECT_FALSE(named(u"dockedChatSidebar"_s));
    NotchBarViewModel *bar = chats->notchBar();
    click(named(u"notchPill"_s));
    ASSERT_TRUE(bar->showsOverlay());
    const ClaudeThreadSummary opened = primaryThreads(vm).at(1);
    ASSERT_TRUE(settle([&] { return threadCard(opened.id); }));
    QTest::qWait(300); // for the picture only: it decides nothing
    shot(u"pill-panel"_s);
    click(threadCard(opened.id), QPointF(40, 12));
    EXPECT_TRUE(settle([&] { return vm.conversation()->selectedThreadID() == opened.id; }));
    EXPECT_FALSE(bar->isOverlayOpen());
}

// Undocked, the pointer resting on the pill opens the panel as the user goes to click it: the click
// keeps it open. One quick move from the pill onto a card (the panel's entry reported before the
// pill's exit) keeps the panel up however long the pointer rests, and a click on the card opens its
// chat.
TEST_F(ChatsWindow, PanelOpenedByAClickStaysForAQuickMoveOntoACard)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, false));
    NotchBarViewModel *bar = chats->notchBar();
    // The pill settles into place as the window opens, and other tests' windows mapped on the shared
    // display can end the window's hover at any time: the pointer is moved onto the still pill again
    // until the panel opens (a move within the pill changes nothing of its hover).
    const std::optional<QPoint> pillCentre = centreWhenStill(u"notchPill"_s);
    ASSERT_TRUE(pillCentre);
    const QPoint onPill = *pillCentre;
    ASSERT_TRUE(settle([&] {
        QTest::mouseMove(window, onPill);
        return bar->isOverlayOpen();
    })) << "resting on the pill opens the panel";
    QTest::mouseClick(window, Qt::LeftButton, {}, onPill);
    ports.clock->advance(1s);
    ASSERT_TRUE(bar->showsOverlay()) << "the click asked for the panel";

    const ClaudeThreadSummary opened = primaryThreads(vm).at(1);
    ASSERT_TRUE(settle([&] {
        QQuickItem *card = threadCard(opened.id);
        return card && card->opacity() > 0.99;
    }));
    QQuickItem *card = threadCard(opened.id);
    const QPoint onCard = card->mapToScene(QPointF(40, 12)).toPoint();
    QTest::mouseMove(window, onCard);
    ports.clock->advance(1s);
    ASSERT_TRUE(bar->showsOverlay()) << "the pointer rests on a card of the panel";
    QTest::mouseClick(window, Qt::LeftButton, {}, onCard);
    EXPECT_TRUE(settle([&] { return vm.conversation()->selectedThreadID() == opened.id; }));
    EXPECT_FALSE(bar->isOverlayOpen());

    // Away from both, the panel closes.
    QTest::mouseMove(window, onPill);
    ASSERT_TRUE(settle([&] { return bar->isOverlayOpen(); }));
    QTest::mouseMove(window, QPoint(20, window->height() - 20));
    EXPECT_TRUE(settle([&] { return !bar->isOverlayOpen(); }));
}

// A title is shown as it was typed: markup in it is text in the pill, the panel's card and its
// tool tip, and the deck's card, never bold.
TEST_F(ChatsWindow, TitlesWithMarkupShowAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, false));
    const ClaudeThreadSummary thread = primaryThreads(vm).at(1);
    // Its first letter is a capital already: titles are shown with their first letter in upper case.
    const QString title = u"Plan <b>bold</b> steps"_s;
    chats->renameThread(thread.id, title);
    ASSERT_EQ(vm.threadsFeature().threadSummaryForID(thread.id)->title, title);
    vm.threadsFeature().selectThread(thread.id);
    ASSERT_TRUE(settle([&] { return chats->notchBar()->pillTitle() == title; }))
        << chats->notchBar()->pillTitle().toStdString();

    // Every visible text that carries the title, with whether it draws it as markup.
    const auto textsOfTitle = [&] {
        QList<std::pair<QString, bool>> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            const QString text = item->property("text").toString();
            const QVariant format = item->property("textFormat");
            if (format.isValid() && text.contains(u"<b>bold</b>"_s)) {
                const int shown = format.toInt(); // Text.PlainText 0, RichText 1, AutoText 2, ...
                found.append(
                    { item->objectName() + u' ' + text, shown != 0 && (shown != 2 || Qt::mightBeRichText(text)) });
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    };
    const auto expectPlain = [&](int atLeast, const char *where) {
        const auto found = textsOfTitle();
        EXPECT_GE(found.size(), atLeast) << where;
        for (const auto &[text, rich] : found)
            EXPECT_FALSE(rich) << where << ": " << text.toStdString();
    };
    expectPlain(1, "the pill");

    // The pill settles into place as the window opens, and other windows on the shared display can
    // end its hover: the pointer rests on the still pill until the panel shows the card.
    const std::optional<QPoint> pillCentre = centreWhenStill(u"notchPill"_s);
    ASSERT_TRUE(pillCentre);
    ASSERT_TRUE(settle([&] {
        QTest::mouseMove(window, *pillCentre);
        return threadCard(thread.id) && threadCard(thread.id)->opacity() > 0.99;
    }));
    expectPlain(2, "the pill and the panel's card");
    QQuickItem *card = threadCard(thread.id);
    const QPoint onCard = card->mapToScene(QPointF(60, 20)).toPoint();
    ASSERT_TRUE(waitUntil(
        [&] {
            QTest::mouseMove(window, onCard); // a move within the card keeps its hover and the tip's delay
            return std::ranges::any_of(
                textsOfTitle(), [](const auto &found) { return found.first.contains(u"Open "_s); });
        },
        20s))
        << "the card's tool tip shows";
    expectPlain(3, "with the card's tool tip");
    QTest::keyClick(window, Qt::Key_Escape);
    chats->notchBar()->escapePressed();

    ASSERT_NO_FATAL_FAILURE(openDeck());
    ASSERT_TRUE(settle([&] { return deckCard(u"thread:"_s + thread.id); }));
    expectPlain(2, "the deck's card");
}

// In the smallest window the project picker of a new chat stays inside the window with many folders
// listed: "Add Project…" can be seen and clicked, and asks for a folder.
TEST_F(ChatsWindow, ProjectPickerKeepsAddProjectInsideTheSmallestWindow)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, false));
    window->resize(1120, 720);
    for (int i = 0; i < 10; ++i) {
        const QString folder = TestEnvironment::scratchHome() + u"/projects/extra-"_s + QString::number(i);
        QDir().mkpath(folder);
        vm.threadsFeature().addProjectToSidebar(folder);
    }
    vm.threadsFeature().startNewThread(primaryThreads(vm).first().projectPath);
    // The hero's elements have entered (the selector last) and stand still.
    QPointF last(-1, -1);
    ASSERT_TRUE(settle([&] {
        QQuickItem *entered = named(u"projectSelector"_s);
        if (!entered)
            return false;
        const QPointF at = entered->mapToScene(QPointF(0, 0));
        for (; entered && entered->opacity() > 0.99; entered = entered->parentItem()) { }
        return !entered && at == std::exchange(last, at);
    }));
    FakeFolderChooser chooser;
    QQuickItem *pane = named(u"conversationPane"_s);
    ASSERT_TRUE(pane);
    pane->setProperty("folderChooser", QVariant::fromValue(&chooser));
    const auto restore
        = qScopeGuard([&] { pane->setProperty("folderChooser", QVariant::fromValue<QObject *>(nullptr)); });

    click(named(u"projectSelectorButton"_s));
    QQuickItem *add = nullptr;
    QPointF still(-1, -1);
    ASSERT_TRUE(waitUntil([&] {
        add = named(u"addProjectRow"_s);
        if (!add || add->width() <= 0)
            return false;
        const QPointF at = add->mapToScene(QPointF(0, 0));
        return at == std::exchange(still, at);
    }));
    QTest::qWait(300); // for the picture only: it decides nothing
    shot(u"project-picker-1120x720"_s);
    const QRectF shown = add->mapRectToScene(QRectF(0, 0, add->width(), add->height()));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), window->height()) << "\"Add Project…\" below the window's bottom edge";
    QQuickItem *list = named(u"projectList"_s);
    ASSERT_TRUE(list);
    EXPECT_GT(list->height(), 0) << "some folders still show";
    click(add);
    EXPECT_TRUE(waitUntil([&] { return chooser.isAsking(); }));
    chooser.answer(std::nullopt);
}

// The mean lightness (0 to 1) of a scene rectangle of a grabbed window.
static double meanLightness(const QImage &frame, const QRectF &area, qreal pixelRatio)
{
    const QRect pixels = QRectF(area.topLeft() * pixelRatio, area.size() * pixelRatio).toRect() & frame.rect();
    double sum = 0;
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); y += 2) {
        for (int x = pixels.left(); x <= pixels.right(); x += 2) {
            sum += frame.pixelColor(x, y).lightnessF();
            ++count;
        }
    }
    return count ? sum / count : 1;
}

// Escape over the deck's "Add folder" chooser closes the chooser and leaves the deck up; a folder
// chosen in it with its own button joins the chats' folders.
TEST_F(ChatsWindow, EscapeClosesTheDecksFolderChooserFirstAndAChosenFolderIsAdded)
{
    const QString added = TestEnvironment::scratchHome() + u"/picked/added-from-deck"_s;
    QDir().mkpath(added);
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, false));
    ASSERT_NO_FATAL_FAILURE(openDeck());
    QObject *chooser = object->findChild<QObject *>(u"deckFolderChooser"_s);
    ASSERT_TRUE(chooser);
    const auto chooserShown = [&] { return chooser->property("visible").toBool(); };
    // The chooser opens where the last folder was chosen, here the folder that holds the wanted one,
    // with its path field shown and reading that folder.
    const QString pickedIn = QFileInfo(added).path();
    FolderDialogStart::remember(QUrl::fromLocalFile(pickedIn + u"/chosen-before"_s));

    click(named(u"deckAddFolderButton"_s));
    ASSERT_TRUE(waitUntil(chooserShown));
    QQuickItem *pathField = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        pathField = findItem([](QQuickItem *item) {
            return item->inherits("QQuickTextField") && item->parentItem()
                && item->parentItem()->inherits("QQuickFolderBreadcrumbBar");
        });
        return pathField && pathField->isVisible() && pathField->width() > 0;
    })) << "the chooser shows its path field";
    EXPECT_EQ(pathField->property("text").toString(), pickedIn);
    QTest::qWait(300); // for the picture only: it decides nothing
    shot(u"deck-folder-chooser"_s);
    // The chooser is dark like the window around it: its path bar and its list of folders, the
    // parts a light style paints white whatever the palette says.
    QQuickItem *pathBar = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        pathBar = findItem([](QQuickItem *item) { return item->inherits("QQuickFolderBreadcrumbBar"); });
        return pathBar && pathBar->width() > 0;
    }));
    // The list of folders (Qt's chooser names it so), not the row of path parts inside the bar.
    QQuickItem *folders = named(u"fileDialogListView"_s);
    ASSERT_TRUE(folders);
    const QImage frame = window->grabWindow();
    for (QQuickItem *part : { pathBar, folders }) {
        const QRectF area = part->mapRectToScene(part->boundingRect());
        EXPECT_LT(meanLightness(frame, area, window->devicePixelRatio()), 0.3)
            << part->metaObject()->className() << " drawn light";
    }
    ASSERT_TRUE(pressKeyAndWait(Qt::Key_Escape, [&] { return !chooserShown(); }));
    ports.clock->advance(1s);
    EXPECT_TRUE(chats->isDeckOpen()) << "Escape closed the chooser only";

    // A second time the wanted folder is clicked in the chooser's list and then the chooser's own
    // accept button, "Add Project".
    click(named(u"deckAddFolderButton"_s));
    ASSERT_TRUE(waitUntil(chooserShown));
    const auto button = [&](const QString &text) {
        QQuickItem *found = nullptr;
        return waitUntil([&] {
            found = findItem([&](QQuickItem *item) {
                // The chooser's rows name their folder in "fileName".
                const QString shown
                    = item->property(item->property("fileName").isValid() ? "fileName" : "text").toString();
                return shown == text && item->inherits("QQuickAbstractButton") && item->isVisible();
            });
            return found && found->isEnabled() && found->width() > 0;
        })
            ? found
            : nullptr;
    };
    QQuickItem *row = button(QFileInfo(added).fileName());
    ASSERT_TRUE(row) << "the chooser lists the folder";
    // The row has come to rest where the click goes.
    QPointF rowAt(-1, -1);
    ASSERT_TRUE(waitUntil([&] {
        const QPointF at = row->mapToScene(QPointF(0, 0));
        return at == std::exchange(rowAt, at);
    }));
    click(row);
    ASSERT_TRUE(waitUntil([&] { return chooser->property("selectedFolder").toUrl() == QUrl::fromLocalFile(added); }));
    QQuickItem *accept = button(u"Add Project"_s);
    ASSERT_TRUE(accept);
    click(accept);
    EXPECT_TRUE(waitUntil([&] { return !chooserShown(); }));
    EXPECT_TRUE(settle([&] {
        return std::ranges::any_of(vm.threadsFeature().state().folders.get(),
            [&](const ClaudeThreadFolder &folder) { return folder.projectPath == added; });
    })) << "the chosen folder is added";
}

// No control leads nowhere: the window has a settings screen, so the panel's footer and the deck
// offer a gear, and each gear opens the settings screen; a window without one offers neither. The
// pill's description names its double click, which opens the deck.
TEST_F(ChatsWindow, GearsOpenTheSettingsScreenAndThePillNamesItsDoubleClick)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, false));
    window->resize(1120, 720);
    auto *shell = object->findChild<MainShellState *>(u"mainShellState"_s);
    ASSERT_TRUE(shell);
    const auto settingsShown = [&] { return shell->selectedSection() == MainShellState::Section::Settings; };
    QQuickItem *pill = named(u"notchPill"_s);
    ASSERT_TRUE(pill);
    QAccessibleInterface *described = QAccessible::queryAccessibleInterface(pill);
    ASSERT_TRUE(described);
    EXPECT_TRUE(described->text(QAccessible::Description).contains(u"Double-click to see all chats"_s))
        << described->text(QAccessible::Description).toStdString();

    click(pill);
    ASSERT_TRUE(waitUntil([&] { return named(u"notchFooter:dock"_s); }));
    EXPECT_TRUE(named(u"notchFooter:compact"_s));
    QQuickItem *panelGear = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panelGear = named(u"notchFooter:settings"_s)) && panelGear->isVisible(); }));
    ASSERT_FALSE(settingsShown());
    ASSERT_TRUE(settle([&] { return threadCard(primaryThreads(vm).at(1).id); }));
    QTest::qWait(300); // for the picture only: it decides nothing
    shot(u"panel-1120x720"_s);
    click(panelGear);
    EXPECT_TRUE(settle(settingsShown)) << "the panel's gear opens the settings screen";
    shell->selectSection(MainShellState::Section::Threads);
    ASSERT_TRUE(settle([&] { return !settingsShown(); }));
    chats->notchBar()->escapePressed();

    ASSERT_NO_FATAL_FAILURE(openDeck());
    QQuickItem *deckGear = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (deckGear = named(u"deckSettingsButton"_s)) && deckGear->isVisible(); }));
    click(deckGear);
    EXPECT_TRUE(settle(settingsShown)) << "the deck's gear opens the settings screen";

    // A window without a settings screen offers no gear.
    shell->setSectionsWithViews({ int(MainShellState::Section::Threads) });
    ASSERT_TRUE(settle([&] { return !chats->isDeckMounted(); }));
    ASSERT_TRUE(settle([&] { return !settingsShown() && named(u"notchPill"_s); }));
    click(named(u"notchPill"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"notchFooter:dock"_s); }));
    EXPECT_FALSE(named(u"notchFooter:settings"_s));
}

// A chat that finished unseen shows as a circle beside the pill; the pointer resting on it shows
// the chat's preview under it, which stays for a quick move into it, and a click on the preview
// opens the chat.
TEST_F(ChatsWindow, CirclePreviewShowsTheChatAndOpensIt)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, false));
    const QList<ClaudeThreadSummary> threads = primaryThreads(vm);
    vm.threadsFeature().selectThread(threads.at(0).id);
    const ClaudeThreadSummary finished = threads.at(2);
    vm.activityFeature().markCompleted(finished.id, ports.clock->now(), true);
    NotchBarViewModel *bar = chats->notchBar();
    const QString chatID = u"thread:"_s + finished.id;
    ASSERT_TRUE(settle([&] { return named(u"notchCircle:"_s + chatID) != nullptr; }));
    const std::optional<QPoint> onCircle = centreWhenStill(u"notchCircle:"_s + chatID);
    ASSERT_TRUE(onCircle);
    QTest::mouseMove(window, *onCircle);
    QQuickItem *preview = nullptr;
    ASSERT_TRUE(settle([&] {
        preview = named(u"notchChatPreview:"_s + chatID);
        return preview && preview->opacity() > 0.99 && named(u"notchChatPreviewTitle"_s);
    }));
    EXPECT_EQ(
        named(u"notchChatPreviewTitle"_s)->property("text").toString(), bar->floatingChats()->rows().first().title);
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem *page = named(u"notchChatPreviewTranscript"_s);
            QQuickItem *view = page
                ? findItem([](QQuickItem *item) { return item->inherits("QQuickWebEngineView"); }, page)
                : nullptr;
            return view
                && WebEngineTest::evaluate(view, u"document.body ? document.body.textContent.length : 0"_s).toInt() > 0;
        },
        30s))
        << "the preview shows the chat's transcript";
    QTest::qWait(300); // for the picture only: it decides nothing
    shot(u"circle-preview"_s);

    const QPoint onPreview = preview->mapToScene(QPointF(preview->width() / 2, 120)).toPoint();
    QTest::mouseMove(window, onPreview);
    ports.clock->advance(1s);
    ASSERT_TRUE(named(u"notchChatPreview:"_s + chatID)) << "the pointer rests on the preview";
    QTest::mouseClick(window, Qt::LeftButton, {}, onPreview);
    EXPECT_TRUE(settle([&] { return vm.conversation()->selectedThreadID() == finished.id; }));
}

// A chat renamed from its card's context menu in the deck keeps its new title in a new window.
TEST_F(ChatsWindow, RenameFromTheDeckSurvivesARestart)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, false));
    const ClaudeThreadSummary thread = primaryThreads(vm).first();
    ASSERT_NO_FATAL_FAILURE(openDeck());
    ASSERT_TRUE(settle([&] { return deckCard(u"thread:"_s + thread.id); }));
    QQuickItem *card = deckCard(u"thread:"_s + thread.id);
    QTest::mouseClick(window, Qt::RightButton, {}, card->mapToScene(QPointF(card->width() / 2, 40)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return named(u"renameChatMenuItem"_s); }));
    click(named(u"renameChatMenuItem"_s));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *field = named(u"renameChatField"_s);
        return field && field->hasActiveFocus();
    }));
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeText(u"Renamed from the deck"_s);
    shot(u"deck-rename"_s);
    click(named(u"renameChatButton"_s));
    EXPECT_TRUE(waitUntil(
        [&] { return vm.threadsFeature().threadSummaryForID(thread.id)->title == u"Renamed from the deck"_s; }));
    closeWindow();

    TestPorts again;
    AppViewModel restarted{ again.services() };
    restarted.settingsFeature().setThreadVisibilityMaxAgeDays(0);
    ASSERT_NO_FATAL_FAILURE(open(restarted, true));
    EXPECT_TRUE(waitUntil(
        [&] {
            again.clock->advance(400ms);
            QQuickItem *listed = threadCard(thread.id);
            return listed && listed->property("title").toString() == u"Renamed from the deck"_s;
        },
        20s));
    closeWindow();
}

// Docked, the recent-chats panel lists the chats; its filter pills and search narrow them, a card
// opens its chat and the new-chat button starts a new chat while a thread is selected. The pill
// names the selected chat.
TEST_F(ChatsWindow, DockedPanelListsFiltersSearchesAndStartsANewChat)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, true));
    NotchPanelViewModel *panel = chats->dockedPanel();
    ASSERT_TRUE(panel);
    const QList<ClaudeThreadSummary> threads = primaryThreads(vm);
    const int total = threads.size() + vm.conversationFeature().state().pendingSidebarThreads.get().size();
    ASSERT_TRUE(settle([&] { return panel->cards()->rowCount() == total; }, 400ms));

    // A card opens its chat; the pill names it.
    const ClaudeThreadSummary &opened = threads.at(1);
    ASSERT_TRUE(settle([&] { return threadCard(opened.id); }));
    click(threadCard(opened.id), QPointF(40, 12));
    ASSERT_TRUE(settle([&] { return vm.conversation()->selectedThreadID() == opened.id; }));
    EXPECT_TRUE(settle([&] { return chats->notchBar()->pillTitle() == opened.title; }))
        << chats->notchBar()->pillTitle().toStdString();
    QTest::qWait(300); // for the picture only: it decides nothing
    shot(u"docked-panel"_s);

    // A right click on the pill offers the shown chat's rename.
    QQuickItem *pill = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pill = named(u"notchPill"_s)) != nullptr; }));
    QTest::mouseClick(window, Qt::RightButton, {}, pill->mapToScene(QPointF(30, pill->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return named(u"renameChatMenuItem"_s); }));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !named(u"renameChatMenuItem"_s); }));

    // The folder pill keeps the folder's chats, "All" brings every chat back.
    const QString folder = opened.projectPath;
    int inFolder = 0;
    for (const ClaudeThreadSummary &thread : threads)
        inFolder += thread.projectPath == folder;
    ASSERT_TRUE(settle([&] { return named(u"notchPill:"_s + folder); }));
    click(named(u"notchPill:"_s + folder));
    EXPECT_TRUE(settle([&] { return panel->cards()->rowCount() == inFolder; }));
    click(named(u"notchPill:all"_s));
    EXPECT_TRUE(settle([&] { return panel->cards()->rowCount() == total; }));

    // A run that finished unseen offers the "Completed" pill, which keeps that chat only.
    const ClaudeThreadSummary &finished = threads.at(3);
    vm.activityFeature().markCompleted(finished.id, ports.clock->now(), true);
    ASSERT_TRUE(settle([&] { return named(u"notchPill:status:Completed"_s); }));
    click(named(u"notchPill:status:Completed"_s));
    EXPECT_TRUE(settle([&] { return panel->selectedStatus() == ChatDeckStatus::Completed; }));
    ASSERT_EQ(panel->cards()->rowCount(), 1);
    EXPECT_EQ(panel->cards()->rows().first().id, u"thread:"_s + finished.id);
    // The pills move as the "Completed" one comes and goes: "All" is clicked again until it lands.
    ASSERT_TRUE(settle(
        [&] {
            if (panel->cards()->rowCount() == total)
                return true;
            if (QQuickItem *all = named(u"notchPill:all"_s))
                click(all);
            return false;
        },
        100ms));

    // The search.
    click(named(u"deckSearchButton"_s));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *field = named(u"deckSearchField"_s);
        return field && field->hasActiveFocus();
    }));
    const QString term = threads.at(2).title.split(u' ').first();
    typeText(term);
    EXPECT_TRUE(settle([&] { return panel->searchQuery() == term && panel->cards()->rowCount() < total; }));
    EXPECT_GE(panel->cards()->rowOfItem(u"thread:"_s + threads.at(2).id), 0);
    shot(u"docked-panel-search"_s);

    // With a thread selected, the new-chat button opens a new chat on its stage.
    ASSERT_TRUE(vm.conversation()->selectedThreadID() == opened.id);
    click(named(u"notchNewChatButton"_s));
    EXPECT_TRUE(vm.conversationFeature().state().isComposingNewThread.get());
    EXPECT_TRUE(vm.conversation()->selectedThreadID().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return named(u"newChatHero"_s); }));
    EXPECT_TRUE(settle([&] { return chats->notchBar()->pillTitle() == u"New Chat"_s; }));
}

// A run cut short when the application ended (its record left running by a process that is gone)
// reads "Interrupted" in its chat's card, as its conversation does, not "Done": once the start has
// closed the record, before the chat is loaded, and after.
TEST_F(ChatsWindow, AChatWhoseRunWasCutShortReadsInterruptedInItsCard)
{
    // The thread, as a first window lists it; its latest run is left running by that instance,
    // killed, and the next start closes it before its window opens.
    ASSERT_NO_FATAL_FAILURE(openWindow(vm, true));
    const ClaudeThreadSummary cut = primaryThreads(vm).at(2);
    closeWindow();
    AgentRunRecord record = RunRecordBuilder(AgentRunStatus::Running).record;
    record.startedAt = cut.lastMessageAt.addSecs(30);
    record.finalSummary = u"Half of the scripts are tidy"_s;
    TestEnvironment::writeFile(AppPaths::dataDirectory() + u"/agent-runs/"_s + cut.sessionID + u".json"_s,
        QJsonDocument(AgentRunStore::payload({ record })).toJson());
    AgentRunStore::closeRunsLeftRunning(AppPaths::dataPath(u"agent-runs"_s));

    Services services = ports.services();
    services.agentRunStore = std::make_shared<AgentRunStore>();
    AppViewModel started{ services };
    const auto closing = qScopeGuard([&] { closeWindow(); }); // before this view model goes
    started.settingsFeature().setThreadVisibilityMaxAgeDays(0);
    ASSERT_NO_FATAL_FAILURE(openWindow(started, true));
    NotchPanelViewModel *panel = chats->dockedPanel();
    ASSERT_TRUE(panel);
    const QString cardID = u"thread:"_s + cut.id;
    const auto card = [&]() -> std::optional<NotchPanelCardModel::Row> {
        const int row = panel->cards()->rowOfItem(cardID);
        return row >= 0 ? std::optional(panel->cards()->rows().at(row)) : std::nullopt;
    };
    ASSERT_TRUE(settle([&] { return card().has_value(); }));
    EXPECT_EQ(card()->status, int(ChatDeckStatus::Interrupted)) << "not loaded yet";

    ASSERT_TRUE(settle([&] { return threadCard(cut.id); }));
    click(threadCard(cut.id), QPointF(40, 12));
    ASSERT_TRUE(settle([&] {
        return started.conversation()->selectedThreadID() == cut.id
            && InterruptedRun::endsWithInterruptedRun(started.messagesFeature().list());
    })) << "the conversation shows the run cut short";
    EXPECT_TRUE(settle([&] { return card()->status == int(ChatDeckStatus::Interrupted); }));
    EXPECT_TRUE(card()->accessibleLabel.endsWith(u", Interrupted"_s)) << card()->accessibleLabel.toStdString();
    shot(u"interrupted-card"_s);
}

namespace {

// A signed-in window whose sends run the real claude against the loopback mock, on real time.
class LiveChats : public LiveRunWindow, protected WindowDriver
{
protected:
    LiveChats()
        : WindowDriver(u"chats-live-"_s)
    { }

    void TearDown() override
    {
        closeWindow();
        LiveRunWindow::TearDown();
    }
};

} // namespace

// While a run works, the pill's rim turns into the working border; once another chat is shown the
// working chat becomes a circle beside the pill, and a click on the circle brings it back.
TEST_F(LiveChats, WorkingChatShowsItsCircleBesideThePill)
{
    // An answer streamed one character every 400 ms: the run works until it is stopped.
    ASSERT_NO_FATAL_FAILURE(
        startWindow({ u"--text"_s, QString(200, u'x'), u"--chunk"_s, u"1"_s, u"--delay-ms"_s, u"400"_s }));
    ASSERT_NO_FATAL_FAILURE(open(*m_vm, false));
    ASSERT_TRUE(parts());
    ShellChatsViewModel *chats = parts()->chats();
    ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Work for a while"_s));

    NotchBarViewModel *bar = chats->notchBar();
    ASSERT_TRUE(waitUntil([&] { return !bar->runTint().isEmpty(); }, 60s)) << "the shown chat's run works";
    EXPECT_EQ(bar->floatingChats()->rowCount(), 0) << "the shown chat has no circle";
    const QString renderID = m_vm->conversationFeature().state().selectedThreadID.get().value_or(QString());

    m_vm->threadsFeature().startNewThread(m_project);
    ASSERT_TRUE(waitUntil([&] { return bar->floatingChats()->rowCount() == 1; }, 20s));
    EXPECT_TRUE(bar->runTint().isEmpty()) << "the new chat does not work";
    const QString chatID = bar->floatingItems().first().item.id();
    EXPECT_EQ(bar->floatingChats()->rows().first().status, int(ChatDeckStatus::Working));
    ASSERT_TRUE(waitUntil([&] { return named(u"notchCircle:"_s + chatID); }));
    QTest::qWait(300); // for the picture only: it decides nothing
    shot(u"working-circle"_s);

    click(named(u"notchCircle:"_s + chatID));
    EXPECT_TRUE(waitUntil([&] { return bar->floatingChats()->rowCount() == 0 && !bar->runTint().isEmpty(); }, 20s));
    if (!renderID.isEmpty()) {
        EXPECT_EQ(m_vm->conversation()->selectedThreadID(), renderID);
    }
    m_vm->runs()->stopFromComposer();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return bar->runTint().isEmpty(); }, 20s));
}
