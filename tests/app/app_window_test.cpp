#include "app/app_update_service.h"
#include "app/content_gate.h"
#include "app/window_qml_plugins.h"
#include "corpus_fixture.h"
#include "loopback_http_server.h"
#include "main_window_loader.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "test_window.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/window/main_shell_state.h"
#include "viewmodel/window/shell_geometry.h"
#include "wait_until.h"
#include "window_activation.h"

#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A `claude` whose sign-in check answers only when the test lets it, so the test sees the window
// while the check runs.
class GatedClaude final : public ClaudeCLIPort
{
public:
    ClaudeCLIService::AuthCheckResult checkAuthentication() override
    {
        m_waiting.release();
        m_answers.acquire();
        const QMutexLocker locker(&m_lock);
        return m_next;
    }
    ClaudeCLIService::ModelDiscoveryResult discoverModels() override { return { claudeModelCatalog(), std::nullopt }; }
    std::optional<ClaudeEffort> defaultEffort() override { return std::nullopt; }
    std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &) override
    {
        return std::unexpected(u"No terminal in tests."_s);
    }

    // Waits for the check to start, then lets it answer.
    bool answer(ClaudeCLIService::AuthCheckResult result)
    {
        if (!waitUntil([&] { return m_waiting.tryAcquire(); }, 60s))
            return false;
        {
            const QMutexLocker locker(&m_lock);
            m_next = std::move(result);
        }
        m_answers.release();
        return true;
    }

    // Lets every check still to come, or waiting, answer at once.
    void openGate() { m_answers.release(1000); }

private:
    QSemaphore m_waiting;
    QSemaphore m_answers;
    QMutex m_lock;
    ClaudeCLIService::AuthCheckResult m_next = ClaudeAuth::Authenticated{};
};

TestPorts gatedPorts(std::shared_ptr<GatedClaude> claude)
{
    TestPorts ports;
    ports.claude = std::move(claude);
    return ports;
}

// The application's window over a view model with scripted sign-in answers and virtual time.
class AppWindow : public testing::Test
{
protected:
    ~AppWindow() override
    {
        claude->openGate();
        object.reset();
        settleBackgroundWork();
    }

    void open()
    {
        object = createMainWindow(loader, vm);
        ASSERT_TRUE(object);
        window = qobject_cast<QQuickWindow *>(object.get());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        gate = window->findChild<ContentGate *>();
        ASSERT_TRUE(gate);
    }

    // The object names of the screens on show, comma-separated: one, once the window has settled.
    QString shownScreen() const
    {
        QStringList shown;
        for (const QString &name : { u"startupStage"_s, u"signedOutGate"_s, u"cliMissingGate"_s, u"mainShell"_s }) {
            if (QQuickItem *item = window->findChild<QQuickItem *>(name); item && item->isVisible())
                shown.append(name);
        }
        return shown.join(u", "_s);
    }

    ::testing::AssertionResult waitForScreen(const QString &name)
    {
        if (waitUntil([&] { return shownScreen() == name; }, 60s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shown: " << shownScreen().toStdString();
    }

    std::shared_ptr<GatedClaude> claude = std::make_shared<GatedClaude>();
    TestPorts ports = gatedPorts(claude);
    AppViewModel vm{ ports.services() };
    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    QQuickWindow *window = nullptr;
    ContentGate *gate = nullptr;
};

} // namespace

TEST_F(AppWindow, FollowsTheSignInStateThroughItsScreens)
{
    open();
    ASSERT_TRUE(waitForScreen(u"startupStage"_s));
    ASSERT_TRUE(claude->answer(ClaudeAuth::Unauthenticated{ u"Run claude auth login."_s }));
    ASSERT_TRUE(waitForScreen(u"signedOutGate"_s));
    QQuickItem *signedOut = window->findChild<QQuickItem *>(u"signedOutGate"_s);
    EXPECT_EQ(signedOut->property("title").toString(), u"Welcome to Corvane"_s);
    // The gate has no Codex route, so it offers none.
    EXPECT_EQ(signedOut->property("subtitle").toString(), u"Connect Claude Code or Kimi Code"_s);
    EXPECT_FALSE(signedOut->property("isCliMissing").toBool());
    EXPECT_EQ(
        window->findChild<QQuickItem *>(u"loginGateNote"_s)->property("text").toString(), u"Run claude auth login."_s);

    vm.checkClaudeAuthentication();
    ASSERT_TRUE(waitForScreen(u"startupStage"_s));
    ASSERT_TRUE(claude->answer(ClaudeAuth::BinaryMissing{ ClaudeCLIService::binaryMissingMessage() }));
    ASSERT_TRUE(waitForScreen(u"cliMissingGate"_s));
    EXPECT_EQ(window->findChild<QQuickItem *>(u"cliMissingGate"_s)->property("subtitle").toString(),
        u"Install Claude Code CLI first"_s);
    EXPECT_TRUE(window->findChild<QQuickItem *>(u"cliMissingGate"_s)->property("isCliMissing").toBool());

    vm.checkClaudeAuthentication();
    ASSERT_TRUE(waitForScreen(u"startupStage"_s));
    ASSERT_TRUE(claude->answer(ClaudeAuth::Authenticated{}));
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));
    // Undocked at first: the notch pill at the top holds the recent chats.
    EXPECT_FALSE(window->findChild<QQuickItem *>(u"dockedChatSidebar"_s)->isVisible());
    EXPECT_TRUE(window->findChild<QQuickItem *>(u"notchBar"_s)->isVisible());
    EXPECT_TRUE(window->findChild<QQuickItem *>(u"newChatHero"_s)->isVisible());
}

// The window's parts and its file drop are made when the shell is shown and handed to it; signing
// out takes the shell away first and then lets them go; signing in again brings new ones.
TEST_F(AppWindow, TheShellsPartsLiveWhileTheShellIsShown)
{
    open();
    EXPECT_FALSE(gate->parts());
    EXPECT_FALSE(gate->fileDrop());
    ASSERT_TRUE(claude->answer(ClaudeAuth::Authenticated{}));
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));
    WindowParts *first = gate->parts();
    WindowFileDropModel *firstDrop = gate->fileDrop();
    ASSERT_TRUE(first && firstDrop);
    QQuickItem *shell = window->findChild<QQuickItem *>(u"mainShell"_s);
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->property("parts").value<WindowParts *>(), first);
    EXPECT_EQ(shell->property("fileDrop").value<WindowFileDropModel *>(), firstDrop);
    QStringList gone;
    QObject::connect(shell, &QObject::destroyed, window, [&] { gone.append(u"shell"_s); });
    QObject::connect(first, &QObject::destroyed, window, [&] { gone.append(u"parts"_s); });
    QObject::connect(firstDrop, &QObject::destroyed, window, [&] { gone.append(u"file drop"_s); });

    vm.sessionFeature().setAuthState(ClaudeAuth::Unauthenticated{ u"signed out"_s });
    EXPECT_FALSE(gate->parts());
    EXPECT_FALSE(gate->fileDrop());
    // All go at the next turn of the event loop, the shell's views before the parts they show.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone.size() == 3;
    }));
    EXPECT_EQ(gone.first(), u"shell"_s);
    ASSERT_TRUE(waitForScreen(u"signedOutGate"_s));

    vm.sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));
    EXPECT_TRUE(gate->parts() && gate->fileDrop());
}

// Signed in, the docked recent-chats panel shows the threads of the agents' transcripts, and a
// click selects one.
TEST_F(AppWindow, SignedInWindowListsTheThreadsOfBothAgents)
{
    copyCorpusToHome();
    UserDefaults::setValue(Preferences::chatSidebarDocked.key, true);
    vm.settingsFeature().setThreadVisibilityMaxAgeDays(0);
    open();
    ASSERT_TRUE(claude->answer(ClaudeAuth::Authenticated{}));
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));

    // Delegates of a view have no QObject parent: the rows are found through the item tree.
    const std::function<QQuickItem *(QQuickItem *, const QString &)> find
        = [&](QQuickItem *item, const QString &title) -> QQuickItem * {
        if (item->property("itemId").toString().startsWith(u"thread:"_s) && item->property("title").toString() == title)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child, title))
                return found;
        }
        return nullptr;
    };
    const auto rowTitled = [&](const QString &title) { return find(window->contentItem(), title); };
    // One thread the real claude wrote and one the real codex wrote.
    // The panel follows the thread list on the window's clock.
    ASSERT_TRUE(waitUntil(
        [&] {
            ports.clock->advance(400ms);
            return rowTitled(u"Say hi"_s) && rowTitled(u"Add a CHANGELOG"_s);
        },
        60s));
    QQuickItem *row = rowTitled(u"Add a CHANGELOG"_s);
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
    const QString threadID = row->property("itemId").toString().mid(QStringLiteral("thread:").size());
    EXPECT_TRUE(waitUntil([&] { return vm.conversation()->selectedThreadID() == threadID; }, 60s));
    EXPECT_TRUE(waitUntil(
        [&] {
            ports.clock->advance(400ms);
            QQuickItem *card = rowTitled(u"Add a CHANGELOG"_s);
            return card && card->property("isCurrent").toBool();
        },
        10s));
}

// Typing into a window that has just started goes into the composer, with no click first.
TEST_F(AppWindow, TheComposerHasTheKeyboardOnceTheShellShows)
{
    open();
    ASSERT_TRUE(claude->answer(ClaudeAuth::Authenticated{}));
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));
    auto *input = window->findChild<QQuickItem *>(u"composerTextArea"_s);
    ASSERT_TRUE(input);
    // Other test windows on the display may take the keyboard meanwhile: typed again until it lands.
    EXPECT_TRUE(waitUntil(
        [&] {
            vm.composerController().setComposerText(QString());
            if (!WindowActivation::activate(window) || window->activeFocusItem() != input)
                return false;
            QTest::keyClick(window, Qt::Key_H);
            QTest::keyClick(window, Qt::Key_I);
            return vm.composerController().state().text.get() == u"hi"_s;
        },
        60s))
        << "the focus is on "
        << (window->activeFocusItem() ? qPrintable(window->activeFocusItem()->objectName()) : "nothing");
}

// Tab leaves the composer for the next control as from any other, Shift+Tab comes back, and
// Ctrl+Tab types the tab character where one is wanted.
TEST_F(AppWindow, TabLeavesTheComposerAndCtrlTabTypesATab)
{
    open();
    ASSERT_TRUE(claude->answer(ClaudeAuth::Authenticated{}));
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));
    auto *input = window->findChild<QQuickItem *>(u"composerTextArea"_s);
    ASSERT_TRUE(input);
    ASSERT_TRUE(waitUntil([&] {
        input->forceActiveFocus();
        return WindowActivation::activate(window) && window->activeFocusItem() == input;
    }));
    QTest::keyClick(window, Qt::Key_A);
    QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_B);
    EXPECT_EQ(vm.composerController().state().text.get(), u"a\tb"_s);

    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_NE(window->activeFocusItem(), input);
    EXPECT_EQ(vm.composerController().state().text.get(), u"a\tb"_s) << "Tab typed nothing";
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window->activeFocusItem(), input);
}

// The window's shortcuts work with Ctrl from the composer: Ctrl+, shows the settings, Ctrl+N a new
// chat in the threads section, Ctrl+Q quits.
TEST_F(AppWindow, CtrlShortcutsShowTheSettingsStartANewChatAndQuit)
{
    open();
    ASSERT_TRUE(claude->answer(ClaudeAuth::Authenticated{}));
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));
    auto *state = window->findChild<MainShellState *>(u"mainShellState"_s);
    auto *input = window->findChild<QQuickItem *>(u"composerTextArea"_s);
    ASSERT_TRUE(state && input);
    ASSERT_TRUE(waitUntil([&] {
        input->forceActiveFocus();
        return WindowActivation::activate(window) && window->activeFocusItem() == input;
    }));
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(state->selectedSection(), MainShellState::Section::Settings);
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(state->selectedSection(), MainShellState::Section::Threads);
    EXPECT_TRUE(waitUntil([&] {
        auto *stage = window->findChild<QQuickItem *>(u"newChatStage"_s);
        return stage && stage->isVisible();
    }));

    QSignalSpy quit(&loader.engine(), &QQmlEngine::quit);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
}

// The standard controls draw in the window's dark style, not the style's light defaults: the
// sign-in gate's key field and Connect button, and a tool tip opened in the window.
TEST_F(AppWindow, StandardControlsDrawInTheDarkStyle)
{
    open();
    ASSERT_TRUE(claude->answer(ClaudeAuth::Unauthenticated{ u"Run claude auth login."_s }));
    ASSERT_TRUE(waitForScreen(u"signedOutGate"_s));
    QQuickItem *gateView = window->findChild<QQuickItem *>(u"signedOutGate"_s);
    ASSERT_TRUE(waitUntil([&] { return gateView->opacity() == 1; }));
    // Near the trailing edge, inside: clear of a placeholder or label.
    const auto lightnessInside = [&](QQuickItem *item) {
        const QImage frame = window->grabWindow();
        const QPointF at
            = item->mapToScene(QPointF(item->width() - 6, item->height() / 2)) * window->devicePixelRatio();
        return frame.pixelColor(at.toPoint()).lightnessF();
    };
    for (const QString &name : { u"kimiKeyField"_s, u"kimiConnectButton"_s }) {
        QQuickItem *item = window->findChild<QQuickItem *>(name);
        ASSERT_TRUE(item) << name.toStdString();
        EXPECT_LT(lightnessInside(item), 0.3) << name.toStdString();
    }

    auto tip
        = loader.createFromData("import QtQuick.Controls\nToolTip { text: \"Close search\"; width: 160; height: 28 }");
    ASSERT_TRUE(tip);
    tip->setProperty("parent", QVariant::fromValue(window->contentItem()));
    QMetaObject::invokeMethod(tip.get(), "open");
    QQuickItem *tipItem = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tipItem = tip->property("background").value<QQuickItem *>();
        return tip->property("opened").toBool() && tipItem && tipItem->isVisible();
    }));
    EXPECT_LT(lightnessInside(tipItem), 0.3);
}

TEST_F(AppWindow, StageHandOffLastsSevenTenthsOfASecondAfterTheStage)
{
    open();
    ASSERT_TRUE(gate->stageHandoff().isValid());
    EXPECT_EQ(gate->stageHandoff().toDateTime(), gate->bloomEpoch());
    ASSERT_TRUE(claude->answer(ClaudeAuth::Authenticated{}));
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));
    ports.clock->advance(699ms);
    EXPECT_TRUE(gate->stageHandoff().isValid());
    ports.clock->advance(1ms);
    EXPECT_FALSE(gate->stageHandoff().isValid());

    // A stage that goes and comes back within 0.7 s: the first clearing still clears the hand-off
    // that the second appearance set, with the same epoch.
    vm.sessionFeature().setAuthState(ClaudeAuth::Checking{});
    EXPECT_EQ(gate->stageHandoff().toDateTime(), gate->bloomEpoch());
    vm.sessionFeature().setAuthState(ClaudeAuth::Unauthenticated{ u"signed out"_s });
    ports.clock->advance(300ms);
    vm.sessionFeature().setAuthState(ClaudeAuth::Checking{});
    ports.clock->advance(400ms);
    EXPECT_FALSE(gate->stageHandoff().isValid());
}

TEST_F(AppWindow, CannotBeMadeSmallerThan1120By720)
{
    open();
    EXPECT_EQ(window->minimumSize(), QSize(1120, 720));
    window->resize(800, 500);
    EXPECT_TRUE(waitUntil([&] { return window->width() >= 1120 && window->height() >= 720; }));
    window->resize(1300, 800);
    EXPECT_TRUE(waitUntil([&] { return window->width() == 1300 && window->height() == 800; }));
}

// With a feed address in the settings, the window asks that feed: a newer version shows the
// toolbar's "Update" button, and pressing it asks again and offers the update.
TEST_F(AppWindow, AnUpdateInTheFeedShowsTheButtonThatOffersIt)
{
    int requests = 0;
    LoopbackHttpServer feed([&](const QByteArray &head) {
        ++requests;
        EXPECT_EQ(LoopbackHttpServer::path(head), u"/corvane/feed.json"_s);
        return LoopbackHttpServer::Reply{ 200, R"({"version":"99.1","url":"http://127.0.0.1/corvane/99.1"})" };
    });
    UserDefaults::setValue(Preferences::appUpdateFeedAddress.key, feed.address() + u"/corvane/feed.json"_s);
    open();
    UserDefaults::remove(Preferences::appUpdateFeedAddress.key);
    ASSERT_TRUE(claude->answer(ClaudeAuth::Authenticated{}));
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));

    QQuickItem *button = window->findChild<QQuickItem *>(u"updateButton"_s);
    ASSERT_TRUE(button);
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }, 60s)) << "requests: " << requests;
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(window->findChild<QObject *>(u"mainShellState"_s)->property("updateButtonHelp").toString(),
        u"Install update 99.1"_s);

    QObject *dialog = window->findChild<QObject *>(u"updateOfferDialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->property("visible").toBool());
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(button->boundingRect().center()).toPoint());
    ASSERT_TRUE(waitUntil([&] { return dialog->property("visible").toBool(); }, 60s));
    EXPECT_EQ(requests, 2) << "the user's check asks the feed again";
    EXPECT_EQ(dialog->property("title").toString(), u"Corvane 99.1 is available"_s);
    EXPECT_TRUE(dialog->property("offersDownload").toBool());
}
