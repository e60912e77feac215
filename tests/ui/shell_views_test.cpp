#include "app/window_qml_plugins.h"
#include "new_chat.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "shown_item.h"
#include "test_environment.h"
#include "test_window.h"
#include "ui/drop/window_file_drop_model.h"
#include "ui/effects/motion_preferences.h"
#include "ui/effects/render_capabilities.h"
#include "ui/skills/skills_library_platform.h"
#include "viewmodel/assembly/window_parts.h"
#include "viewmodel/git/git_panel_view_model.h"
#include "viewmodel/session/session.h"
#include "viewmodel/threads/sidebar_folder_model.h"
#include "viewmodel/transcript/web_transcript_host_values.h"
#include "viewmodel/window/main_shell_state.h"
#include "viewmodel/window/shell_geometry.h"
#include "wait_until.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ViewCase {
    const char *name;
    // An Item that holds the view; `vm` is the window's view model, `windowParts` its parts and
    // `windowFileDrop` its file drop.
    const char *qml;
};

class ShellViews : public testing::TestWithParam<ViewCase>
{
protected:
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    QmlTestLoader loader;
};

const QByteArray imports = R"(
import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Drop
import Corvane.Ui.Effects
import Corvane.Ui.NewChat
import Corvane.Ui.SignIn
import Corvane.Ui.Shell
)";

} // namespace

namespace {

// The items under `root` that would run a fragment program over their area in each frame: shown
// shader effects (the graphical effects are made of them) and enabled layers.
QStringList itemsDrawnWithEffects(QQuickItem *root)
{
    QStringList found;
    const auto *layer = root->property("layer").value<QObject *>();
    if (root->isVisible() && (root->inherits("QQuickShaderEffect") || (layer && layer->property("enabled").toBool())))
        found.append(QString::fromLatin1(root->metaObject()->className()));
    for (QQuickItem *child : root->childItems())
        found += itemsDrawnWithEffects(child);
    return found;
}

} // namespace

// Every view of the shell is made, shown and drawn, with its required properties, without a
// single QML warning; the same again with reduced motion, which picks other branches, and with
// plain effects (a renderer without a GPU), where no view draws with a shader or a layer.
TEST_P(ShellViews, CreatesAndDrawsWithoutWarnings)
{
    const bool foundPlainEffects = RenderCapabilities::instance().usesPlainEffects();
    for (const bool plainEffects : { false, true }) {
        RenderCapabilities::instance().setUsesPlainEffects(plainEffects);
        for (const bool reduceMotion : { false, true }) {
            MotionPreferences::instance().setReduceMotion(reduceMotion);
            const QByteArray qml = imports
                + "Item {\n required property AppViewModel vm\n required property WindowParts windowParts\n "
                  "required property WindowFileDropModel windowFileDrop\n width: 1200\n height: 800\n"
                + GetParam().qml + "\n}\n";
            WindowParts parts(vm, SkillsLibraryDesktop::platform());
            WindowFileDropModel fileDrop(vm.clock());
            const auto view = loader.createFromData(qml,
                { { u"vm"_s, QVariant::fromValue(&vm) }, { u"windowParts"_s, QVariant::fromValue(&parts) },
                    { u"windowFileDrop"_s, QVariant::fromValue(&fileDrop) } });
            ASSERT_TRUE(view);
            ShownItem shown(view.get(), QSize(1200, 800));
            // Drawn: a frame of the scene reaches the window (a warning while drawing fails the test).
            QSignalSpy drawn(&shown.window, &QQuickWindow::frameSwapped);
            shown.window.update();
            ASSERT_TRUE(waitUntil([&] { return drawn.count() > 0; }));
            shown.window.grabWindow();
            if (plainEffects) {
                EXPECT_EQ(itemsDrawnWithEffects(shown.window.contentItem()), QStringList())
                    << "reduced motion " << reduceMotion;
            }
        }
    }
    MotionPreferences::instance().setReduceMotion(false);
    RenderCapabilities::instance().setUsesPlainEffects(foundPlainEffects);
}

TEST(RenderCapabilities, SoftwareRasterizersAreKnownByTheirRendererNames)
{
    for (const char *renderer :
        { "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "SWR (LLVM 12.0.0, 256 bits)" })
        EXPECT_TRUE(RenderCapabilities::isSoftwareRenderer(renderer)) << renderer;
    for (const char *renderer : { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
             "AMD Radeon RX 6600 (navi23, LLVM 15.0.6)", "NVIDIA GeForce RTX 3060/PCIe/SSE2", "" })
        EXPECT_FALSE(RenderCapabilities::isSoftwareRenderer(renderer)) << renderer;
}

INSTANTIATE_TEST_SUITE_P(Shell, ShellViews,
    testing::Values(
        ViewCase{ "GlassSurface", "GlassSurface { width: 200; height: 100; radius: 20; moreOpaque: true }" },
        ViewCase{ "LargeSurfaceGlassBackground", "LargeSurfaceGlassBackground { anchors.fill: parent }" },
        ViewCase{ "ThreadLoadingOrb", "ThreadLoadingOrb {}" },
        ViewCase{ "EnergyHaloStroke", "EnergyHaloStroke { width: 120; height: 36; isMaximumTier: true }" },
        ViewCase{ "ShimmerOnce",
            "Rectangle { id: t; width: 200; height: 40; radius: 20 } ShimmerOnce { target: t; "
            "anchors.fill: t }" },
        ViewCase{ "WowEntrance", "WowEntrance { restingTilt: 4; delay: 0.01; Rectangle { width: 40; height: 40 } }" },
        ViewCase{ "ScaleOnPressButton",
            "ScaleOnPressButton { pressedScale: 0.97; pressedOpacity: 0.72; duration: "
            "0.09; contentItem: Text { text: \"Go\" } }" },
        ViewCase{ "WindowDragRegion", "WindowDragRegion { width: 400; height: 44 }" },
        ViewCase{ "ConversationBackdropGradient", "ConversationBackdropGradient { width: 400; backdropHeight: 0 }" },
        ViewCase{ "TopWaveReveal",
            "Rectangle { id: s; width: 300; height: 200; color: \"black\" } TopWaveReveal { "
            "source: s; anchors.fill: s; progress: 0.5 }" },
        ViewCase{ "SidebarGenie",
            "SidebarGenie { width: 300; height: 600; progress: 0.5; Rectangle { anchors.fill: "
            "parent } }" },
        ViewCase{ "NewChatBloomBackdrop",
            "NewChatBloomBackdrop { anchors.fill: parent; isResolving: true; "
            "energyTint: \"purple\" }" },
        ViewCase{ "NewChatHeroCluster",
            "NewChatHeroCluster { anchors.fill: parent; isPrepared: true; footer: "
            "Component { Text { text: \"footer\" } } }" },
        ViewCase{ "NewChatHeroClusterContinued", "NewChatHeroCluster { anchors.fill: parent; isContinuation: true }" },
        ViewCase{ "LoginGateView",
            "LoginGateView { anchors.fill: parent; viewModel: vm; title: \"Welcome to "
            "Corvane\"; subtitle: \"s\"; kimiKey: LoginGateKimiKey {} note: LoginGateNote { detail: \"d\" } }" },
        ViewCase{ "StartupBuildStageView",
            "StartupBuildStageView { anchors.fill: parent; title: \"Signing in to "
            "Claude\"; detail: \"\"; bloomEpoch: new Date() }" },
        ViewCase{ "MainShellView",
            "MainShellView { anchors.fill: parent; viewModel: vm; parts: windowParts; fileDrop: windowFileDrop; "
            "isUpdateAvailable: true }" },
        ViewCase{ "WindowFileDropAura", "WindowFileDropAura { anchors.fill: parent; model: windowFileDrop }" },
        ViewCase{
            "WindowDropAuraPill", "WindowDropAuraPill { shown: true; lightBlue: \"lightblue\"; deepBlue: \"blue\" }" },
        ViewCase{ "WindowDropFlightPacket",
            "WindowDropFlightPacket { model: windowFileDrop\n flightID: \"F\"; from: Qt.point(10, 700); to: "
            "Qt.point(600, 500); lightBlue: \"lightblue\"; deepBlue: \"blue\" }" },
        ViewCase{ "DockedChatSidebar", "DockedChatSidebar { width: 400; height: 600 }" },
        ViewCase{ "SidebarThreadRow",
            "SidebarThreadRow { width: 380; threadId: \"t\"; title: \"A thread\"; "
            "lastMessageAt: new Date(); depth: 1; isSelected: true; isRunning: true; "
            "isUnseen: false }" }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// The signed-in shell in a window the size of a desktop's, driven with the mouse.
class ShellWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // Docked before the parts are made, as a window's are made over the stored docking.
        UserDefaults::setValue(Preferences::chatSidebarDocked.key, true);
        parts = std::make_unique<WindowParts>(vm, SkillsLibraryDesktop::platform());
        shell = loader.createFromData(imports
                + "MainShellView { required property AppViewModel vm; required property WindowParts windowParts; "
                  "required property WindowFileDropModel windowFileDrop; viewModel: vm; parts: windowParts; "
                  "fileDrop: windowFileDrop }",
            { { u"vm"_s, QVariant::fromValue(&vm) }, { u"windowParts"_s, QVariant::fromValue(parts.get()) },
                { u"windowFileDrop"_s, QVariant::fromValue(&fileDrop) } });
        ASSERT_TRUE(shell);
        shown = std::make_unique<ShownItem>(shell.get(), QSize(1440, 900));
        state = parts->shell();
    }

    QQuickItem *item(const QString &name) const { return shell->findChild<QQuickItem *>(name); }
    // A shown item of that name, found through the item tree (a repeater's items are not the
    // shell's QObject children).
    QQuickItem *findShown(const QString &name, QQuickItem *from = nullptr) const
    {
        QQuickItem *at = from ? from : qobject_cast<QQuickItem *>(shell.get());
        if (!at || !at->isVisible())
            return nullptr;
        if (at->objectName() == name)
            return at;
        for (QQuickItem *child : at->childItems()) {
            if (QQuickItem *found = findShown(name, child))
                return found;
        }
        return nullptr;
    }
    QPoint centreOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found ? found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint() : QPoint();
    }
    void drag(const QString &name, int dx)
    {
        QWindow *window = &shown->window;
        const QPoint start = centreOf(name);
        QTest::mouseMove(window, start);
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window, start + QPoint(dx * step / 4, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }
    double storedSidebarWidth() const
    {
        return UserDefaults::value(Preferences::chatSidebarWidth.key).value_or(QVariant()).toDouble();
    }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
    std::unique_ptr<WindowParts> parts;
    WindowFileDropModel fileDrop{ vm.clock() };
    QmlTestLoader loader;
    std::unique_ptr<QObject> shell;
    std::unique_ptr<ShownItem> shown;
    MainShellState *state = nullptr;
};

} // namespace

TEST_F(ShellWindow, SidebarGripResizesTheDockedListWithin340To500)
{
    QQuickItem *sidebar = item(u"dockedChatSidebar"_s);
    QQuickItem *content = item(u"mainContent"_s);
    ASSERT_TRUE(sidebar && content);
    EXPECT_DOUBLE_EQ(sidebar->width(), 400);
    EXPECT_DOUBLE_EQ(sidebar->x(), 10);
    EXPECT_DOUBLE_EQ(sidebar->y(), 34);

    drag(u"chatSidebarResizerArea"_s, 60);
    EXPECT_DOUBLE_EQ(storedSidebarWidth(), 460);
    EXPECT_DOUBLE_EQ(sidebar->width(), 460);
    EXPECT_FALSE(state->isChatSidebarDragging());
    // The content follows at once, to the width plus the 10-point gap.
    EXPECT_TRUE(waitUntil([&] { return content->x() == 470; }));

    drag(u"chatSidebarResizerArea"_s, 400);
    EXPECT_DOUBLE_EQ(sidebar->width(), 500);
    drag(u"chatSidebarResizerArea"_s, -600);
    EXPECT_DOUBLE_EQ(storedSidebarWidth(), 340);
    EXPECT_DOUBLE_EQ(sidebar->width(), 340);
}

TEST_F(ShellWindow, DiffToggleOpensThePanelAndItsGripKeeps320To980)
{
    EXPECT_FALSE(item(u"diffPanel"_s)->isVisible());
    QTest::mouseClick(&shown->window, Qt::LeftButton, {}, centreOf(u"diffPanelToggle"_s));
    ASSERT_TRUE(state->showsDiffPanel());
    QQuickItem *panel = item(u"diffPanel"_s);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->width(), 520);

    drag(u"diffPanelResizerArea"_s, -100);
    EXPECT_DOUBLE_EQ(panel->width(), 620);
    drag(u"diffPanelResizerArea"_s, -1000);
    EXPECT_DOUBLE_EQ(panel->width(), 980);
    drag(u"diffPanelResizerArea"_s, 1000);
    EXPECT_DOUBLE_EQ(panel->width(), 320);

    // Hovering tints the grip; leaving it clears the tint.
    // The grip is found again on every try: the layout may place it only at the next frame.
    QTest::mouseMove(&shown->window, QPoint(700, 500));
    EXPECT_TRUE(waitUntil([&] {
        QTest::mouseMove(&shown->window, centreOf(u"diffPanelResizerArea"_s));
        return state->isHoveringDiffResizer();
    }));
    QTest::mouseMove(&shown->window, QPoint(700, 520));
    EXPECT_TRUE(waitUntil([&] { return !state->isHoveringDiffResizer(); }));
}

// While the deck covers the main content, the tree reports the controls behind it as not showing;
// once it has gone they show again.
TEST_F(ShellWindow, ControlsBehindTheDeckAreNotShowing)
{
    startNewChat(vm);
    QQuickItem *composer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (composer = item(u"composerTextArea"_s)) && composer->isVisible(); }));
    const auto shows = [&] {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(composer);
        return node && !node->state().invisible && !node->state().offscreen;
    };
    EXPECT_TRUE(shows());
    ShellChatsViewModel *chats = parts->chats();
    chats->openDeck();
    ports.clock->advance(std::chrono::milliseconds(140));
    ASSERT_TRUE(chats->isDeckMounted());
    EXPECT_FALSE(shows());
    chats->closeDeck();
    ports.clock->advance(std::chrono::milliseconds(220));
    ASSERT_TRUE(waitUntil([&] { return !chats->isDeckMounted(); }));
    EXPECT_TRUE(shows());
}

// The chat deck's Add folder button asks for a folder without blocking, and confirming it adds the
// folder to the sidebar; the plus panel's Diff row opens the shell's diff panel.
TEST_F(ShellWindow, AddProjectAsksForAFolderAndThePlusPanelReachesTheDiff)
{
    ShellChatsViewModel *chats = parts->chats();
    chats->openDeck();
    ports.clock->advance(std::chrono::milliseconds(140));
    ASSERT_TRUE(chats->isDeckOpen());
    ASSERT_TRUE(waitUntil([&] { return item(u"deckAddFolderButton"_s); }));
    QTest::mouseClick(&shown->window, Qt::LeftButton, {}, centreOf(u"deckAddFolderButton"_s));
    // The pointer leaves the button: its tooltip would open as the deck closes, without a window.
    QTest::mouseMove(&shown->window, QPoint(2, shown->window.height() - 2));
    const auto openDialog = [&]() -> QObject * {
        for (QObject *object : shell->findChildren<QObject *>()) {
            if (QByteArray(object->metaObject()->className()).contains("FolderDialog")
                && object->property("visible").toBool())
                return object;
        }
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return openDialog(); }));
    QObject *dialog = openDialog();
    EXPECT_EQ(dialog->property("title").toString(), u"Select a project folder to add to your chats"_s);
    EXPECT_EQ(dialog->property("acceptLabel").toString(), u"Add Project"_s);
    const QString folder = TestEnvironment::scratchHome() + u"/projects/garden"_s;
    QDir().mkpath(folder);
    dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_TRUE(vm.threadsFeature().state().userAddedFolderProjectPaths.contains(folder));
    EXPECT_EQ(vm.sessionFeature().state().statusText.get(), u"Added project garden"_s);
    // The pointer leaves the button, whose tooltip would otherwise open after the deck has gone.
    QTest::mouseMove(&shown->window, QPoint(shown->window.width() / 2, shown->window.height() / 2));
    chats->closeDeck();
    ports.clock->advance(std::chrono::milliseconds(220));
    EXPECT_FALSE(chats->isDeckMounted());

    startNewChat(vm);
    QQuickItem *plus = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (plus = item(u"composerPlusButton"_s)) && plus->isVisible(); }));
    QTest::mouseClick(&shown->window, Qt::LeftButton, {}, centreOf(u"composerPlusButton"_s));
    QQuickItem *diffRow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QList<QQuickItem *> items{ shown->window.contentItem() };
        for (qsizetype i = 0; i < items.size() && !diffRow; ++i) {
            if (items.at(i)->objectName() == "plusPanelDiffRow"_L1)
                diffRow = items.at(i);
            items.append(items.at(i)->childItems());
        }
        return diffRow && diffRow->isVisible() && diffRow->mapToScene({}).y() > 100;
    }));
    EXPECT_EQ(diffRow->property("subtitle").toString(), u"Review working changes"_s);
    QTest::mouseClick(&shown->window, Qt::LeftButton, {},
        diffRow->mapToScene(QPointF(diffRow->width() / 2, diffRow->height() / 2)).toPoint());
    EXPECT_TRUE(state->showsDiffPanel());
}

namespace {

SidebarFolderRow sidebarFolder(const QString &id, int threads)
{
    SidebarFolderRow folder{ .id = id, .title = id, .projectPath = u"/work/"_s + id, .threadCount = threads };
    for (int thread = 0; thread < threads; ++thread) {
        const QString threadID = id + u"-"_s + QString::number(thread);
        folder.threads.append(SidebarThreadRow{ .id = threadID,
            .sessionID = threadID,
            .title = threadID,
            .projectPath = folder.projectPath,
            .lastMessageAt = QDateTime::currentDateTime() });
    }
    return folder;
}

} // namespace

// Folders that arrive above the first one listed (a first start lists the history in steps) leave
// the list where the user sees it: nothing glides after the folder that was first, which would
// scroll and redraw the list for as long as the glide over the new folders takes.
TEST(DockedChatSidebar, FoldersArrivingAboveTheFirstSetNothingGliding)
{
    SidebarFolderModel folders;
    folders.setFolders({ sidebarFolder(u"first"_s, 3) });
    QmlTestLoader loader;
    const QByteArray view = "DockedChatSidebar { required property SidebarFolderModel model; folders: model }";
    std::unique_ptr<QObject> sidebar
        = loader.createFromData(imports + view, { { u"model"_s, QVariant::fromValue(&folders) } });
    ASSERT_TRUE(sidebar);
    ShownItem shown(sidebar.get(), QSize(400, 600));
    auto *list = sidebar->findChild<QQuickItem *>(u"sidebarFolderList"_s);
    ASSERT_TRUE(list);

    QList<SidebarFolderRow> arrived;
    for (int folder = 0; folder < 40; ++folder)
        arrived.append(sidebarFolder(u"folder-%1"_s.arg(folder), 8));
    arrived.append(sidebarFolder(u"first"_s, 3));
    folders.setFolders(arrived);
    // Frames drawn after the change, the highlight's place seen at the first and the last: a
    // highlight that follows the moved folder glides a little at each frame (and would for tens of
    // seconds, the window redrawn at each).
    const auto highlightY = [list] {
        const auto *highlight = list->property("highlightItem").value<QQuickItem *>();
        return highlight ? highlight->y() : 0.0;
    };
    int frames = 0;
    double firstFrameY = 0;
    QObject::connect(&shown.window, &QQuickWindow::frameSwapped, &shown.window, [&] {
        if (++frames == 1)
            firstFrameY = highlightY();
        if (frames < 12)
            shown.window.update();
    });
    shown.window.update();
    ASSERT_TRUE(waitUntil([&] { return frames >= 12; }));
    EXPECT_EQ(highlightY(), firstFrameY);
    EXPECT_EQ(list->property("contentY").toDouble(), list->property("originY").toDouble());
}

// A row's age counts to the window's now, however far that stands from the machine's date.
TEST(DockedChatSidebar, AgesCountToTheWindowsNow)
{
    TestPorts ports;
    ports.clock = std::make_shared<VirtualClock>(QDateTime(QDate(2011, 6, 15), QTime(9, 30), Qt::UTC));
    AppViewModel vm{ ports.services() };
    SidebarFolderRow folder = sidebarFolder(u"aged"_s, 2);
    folder.threads[0].lastMessageAt = ports.clock->now().addSecs(-3 * 3600);
    folder.threads[1].lastMessageAt = ports.clock->now().addDays(-2);
    SidebarFolderModel folders;
    folders.setFolders({ folder });
    QmlTestLoader loader;
    const QByteArray view = "DockedChatSidebar { required property SidebarFolderModel model; "
                            "required property AppViewModel viewModel; folders: model; now: viewModel.now() }";
    std::unique_ptr<QObject> sidebar = loader.createFromData(imports + view,
        { { u"model"_s, QVariant::fromValue(&folders) }, { u"viewModel"_s, QVariant::fromValue(&vm) } });
    ASSERT_TRUE(sidebar);
    ShownItem shown(sidebar.get(), QSize(400, 600));
    const auto ages = [&] {
        QStringList found;
        QList<QQuickItem *> items{ shown.item };
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i)->objectName() == "sidebarThreadAge"_L1)
                found.append(items.at(i)->property("text").toString());
            items.append(items.at(i)->childItems());
        }
        return found;
    };
    EXPECT_TRUE(waitUntil([&] {
        return ages() == QStringList{ u"3h"_s, u"2d"_s };
    })) << ages().join(u' ').toStdString();
}

// However narrow the chat, the diff toggle floating at its top right ends above where the
// conversation's first message starts.
TEST_F(ShellWindow, TheDiffToggleEndsAboveTheFirstMessage)
{
    shown->window.resize(1120, 720);
    shown->item->setSize(QSizeF(1120, 720));
    QQuickItem *toggle = item(u"diffPanelToggle"_s);
    QQuickItem *column = item(u"chatColumn"_s);
    ASSERT_TRUE(toggle && column);
    ASSERT_TRUE(waitUntil([&] { return column->width() < 816; })) << "the message column spans the chat";
    const double toggleBottom = toggle->mapToItem(column, QPointF(0, toggle->height())).y();
    EXPECT_LE(toggleBottom, WebTranscriptHostValues::topPadding);
}

// The conversation is drawn below the notch pill, and its column keeps clear of the diff toggle,
// at every size: nothing of it scrolls under either.
TEST_F(ShellWindow, TheTranscriptLiesBelowThePillAndBesideTheToggle)
{
    startNewChat(vm);
    const auto frame = [](QQuickItem *each) { return each->mapRectToScene(QRectF(QPointF(0, 0), each->size())); };
    for (const bool docked : { true, false }) {
        if (state->isChatSidebarDocked() != docked)
            state->toggleChatSidebarDocking();
        for (const QSize size : { QSize(1120, 720), QSize(1440, 900) }) {
            shown->window.resize(size);
            shown->item->setSize(QSizeF(size));
            const std::string named = std::to_string(size.width()) + (docked ? " docked" : "");
            QQuickItem *pane = nullptr;
            QQuickItem *transcript = nullptr;
            QQuickItem *pill = nullptr;
            QQuickItem *toggle = item(u"diffPanelToggle"_s);
            ASSERT_TRUE(toggle);
            ASSERT_TRUE(waitUntil([&] {
                pane = findShown(u"conversationPane"_s);
                transcript = pane ? pane->findChild<QQuickItem *>(u"transcriptLoader"_s) : nullptr;
                pill = findShown(u"notchPill"_s);
                return transcript && pill && frame(pane).width() == frame(item(u"chatColumn"_s)).width();
            })) << named;
            // Where the transcript is laid out (the new chat's stage scales it while it waits).
            const double transcriptTop = transcript->parentItem()->mapToScene(QPointF(0, transcript->y())).y();
            EXPECT_GE(transcriptTop, frame(pill).bottom()) << named;
            const double column = pane->property("transcriptMaxWidth").toDouble();
            const double centre = frame(pane).center().x();
            EXPECT_GT(column, 500) << named;
            EXPECT_LE(centre + column / 2, frame(toggle).left()) << named;
        }
    }
}

// The backdrop lies over the top of the chat column, as tall as the view model says, while that
// height is above 0; it fades out when the height goes back to 0.
TEST_F(ShellWindow, TheConversationBackdropCoversTheTopOfTheChatWhileItHasAHeight)
{
    QQuickItem *backdrop = item(u"conversationBackdrop"_s);
    QQuickItem *column = item(u"chatColumn"_s);
    ASSERT_TRUE(backdrop && column);
    EXPECT_FALSE(backdrop->isVisible());
    // Sampled left of the centre, where the notch pill does not cover the chat.
    const auto topCentre = [&] {
        const QPointF point = column->mapToScene(QPointF(column->width() / 5, 30));
        return shown->window.grabWindow().pixelColor(point.toPoint());
    };
    const QColor before = topCentre();
    const QString renderID = vm.conversation()->currentConversationRenderID();
    vm.runs()->updateSiriResponseBackdropHeight(renderID, 300);
    ASSERT_TRUE(waitUntil([&] { return backdrop->isVisible() && backdrop->opacity() == 1; }));
    EXPECT_EQ(backdrop->mapToItem(column, QPointF(0, 0)), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(backdrop->width(), column->width());
    EXPECT_DOUBLE_EQ(backdrop->height(), 300);
    // The gradient's dark top darkens the chat below it.
    QColor seen;
    EXPECT_TRUE(waitUntil([&] {
        seen = topCentre();
        return seen.lightnessF() < before.lightnessF() * 0.5;
    })) << before.name().toStdString()
        << " then " << seen.name().toStdString();

    vm.runs()->updateSiriResponseBackdropHeight(renderID, 0);
    EXPECT_TRUE(waitUntil([&] { return !backdrop->isVisible(); }));
}

// What the window reports (an added project, a thread loading) is read on its status line at the
// window's bottom leading corner.
TEST_F(ShellWindow, TheStatusLineShowsWhatTheWindowReports)
{
    QQuickItem *line = item(u"windowStatusLine"_s);
    auto *root = qobject_cast<QQuickItem *>(shell.get());
    ASSERT_TRUE(line && root);
    vm.sessionFeature().showStatus(u"Added project corvane"_s);
    EXPECT_EQ(line->property("text").toString(), u"Added project corvane"_s);
    EXPECT_TRUE(line->isVisible());
    EXPECT_GT(line->height(), 0);
    const QRectF bounds = line->mapRectToItem(root, QRectF(0, 0, line->width(), line->height()));
    EXPECT_TRUE(QRectF(0, 0, root->width(), root->height()).contains(bounds));
    EXPECT_GT(bounds.top(), root->height() / 2);

    // A long report is read whole: wrapped, not cut in the middle, and by a screen reader too.
    const QString refusal = u"The folder ~/projects/a-long-project-name-that-was-moved is missing. Choose another "
                            "project for this chat."_s;
    vm.sessionFeature().showStatus(refusal);
    EXPECT_GT(line->property("lineCount").toInt(), 1);
    EXPECT_FALSE(line->property("truncated").toBool());
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(line);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::StatusBar);
    EXPECT_EQ(read->text(QAccessible::Name), refusal);
    EXPECT_TRUE(root->mapRectToItem(nullptr, QRectF(0, 0, root->width(), root->height()))
                    .contains(line->mapRectToScene(QRectF(0, 0, line->width(), line->height()))));
}

// The status line speaks of the conversation: over the settings, skills and usage sections it would
// cover their rows with words of another screen, so it shows with the threads only.
TEST_F(ShellWindow, TheStatusLineShowsOnlyWithTheThreads)
{
    QQuickItem *line = item(u"windowStatusLine"_s);
    ASSERT_TRUE(line);
    vm.sessionFeature().showStatus(u"Thread renamed"_s);
    EXPECT_TRUE(line->isVisible());
    for (const auto section :
        { MainShellState::Section::Settings, MainShellState::Section::Skills, MainShellState::Section::Usage }) {
        state->selectSection(section);
        EXPECT_FALSE(line->isVisible()) << static_cast<int>(section);
    }
    state->selectSection(MainShellState::Section::Threads);
    EXPECT_TRUE(line->isVisible());
}

// Beside the composer, at the window's usual size, a long report stands left of the composer and
// ends with its bottom: it is drawn under no control of the composer. In the smallest window the
// docked panel leaves no room there: the report stands in the panel's footer, left of its toggles,
// and is offered whole where it is cut.
TEST_F(ShellWindow, TheStatusLineStaysClearOfTheComposer)
{
    startNewChat(vm);
    QQuickItem *line = item(u"windowStatusLine"_s);
    QQuickItem *composer = nullptr;
    ASSERT_TRUE(line);
    ASSERT_TRUE(waitUntil([&] { return (composer = item(u"composerColumn"_s)) != nullptr && composer->isVisible(); }));
    const QString report
        = u"The folder ~/projects/a-long-project-name-that-was-moved is missing. Choose another project for this chat."_s;
    vm.sessionFeature().showStatus(report);
    const auto frame = [](QQuickItem *each) { return each->mapRectToScene(QRectF(QPointF(0, 0), each->size())); };
    struct Case {
        QSize size;
        bool inPanelFooter;
    };
    for (const Case &test : { Case{ QSize(1440, 900), false }, Case{ QSize(1120, 720), true } }) {
        shown->window.resize(test.size);
        shown->item->setSize(QSizeF(test.size));
        const std::string size = std::to_string(test.size.width());
        EXPECT_TRUE(waitUntil([&] {
            return line->isVisible() && composer->width() > 0 && line->width() >= 96
                && frame(line).right() < frame(composer).left();
        })) << size
            << ": " << frame(line).right() << " against " << frame(composer).left();
        EXPECT_FALSE(frame(line).intersects(frame(composer))) << size;
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(test.size)).contains(frame(line))) << size;
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(line);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text(QAccessible::Name), report) << size;
        if (!test.inPanelFooter) {
            EXPECT_NEAR(frame(line).bottom(), frame(composer).bottom(), 1) << size;
            EXPECT_FALSE(line->property("truncated").toBool()) << size;
            continue;
        }
        QQuickItem *sidebar = item(u"dockedChatSidebar"_s);
        ASSERT_TRUE(sidebar);
        EXPECT_TRUE(frame(sidebar).contains(frame(line))) << size;
        ASSERT_TRUE(waitUntil([&] { return findShown(u"notchFooter:dock"_s) != nullptr; }));
        for (const QString &toggle : { u"notchFooter:dock"_s, u"notchFooter:compact"_s, u"notchFooter:settings"_s }) {
            if (QQuickItem *button = findShown(toggle)) {
                EXPECT_FALSE(frame(line).intersects(frame(button))) << toggle.toStdString();
            }
        }
        EXPECT_LE(line->property("lineCount").toInt(), 2);
    }
}

// The window has one timeline host, the one its conversation pane shows, and the host's copies go
// to the window's one clipboard, as its git's do.
TEST_F(ShellWindow, TheConversationShowsTheWindowsOneTimelineHostWhichCopiesThroughTheWindowsClipboard)
{
    TimelineHostFeed *timeline = parts->timeline();
    startNewChat(vm);
    QQuickItem *pane = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pane = item(u"conversationPane"_s)) != nullptr; }));
    EXPECT_EQ(pane->property("timelineHost").value<TimelineHost *>(), timeline->host());

    QStringList written;
    vm.services().clipboard->setWriter([&](const QString &text) {
        written.append(text);
        return true;
    });
    EXPECT_TRUE(timeline->host()->copyToPasteboard(u"  summary \n"_s, u"Copied run summary"_s));
    EXPECT_EQ(written, QStringList{ u"summary"_s });
    EXPECT_EQ(vm.session()->statusText(), u"Copied run summary"_s);
    vm.services().clipboard->setWriter([](const QString &) { return false; });
    EXPECT_FALSE(timeline->host()->copyToPasteboard(u"summary"_s, u"Copied run summary"_s));
    EXPECT_EQ(vm.session()->statusText(), u"Copy failed"_s);

    // The diff panel and the git sheets drive the window's git face.
    QQuickItem *workspace = item(u"threadWorkspace"_s);
    ASSERT_TRUE(workspace);
    EXPECT_EQ(workspace->property("gitController").value<GitPanelViewModel *>(), vm.git()->panel());
}
