#include "app/content_gate.h"
#include "qml_test_loader.h"
#include "test_window.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_NewChatPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The application's window over a view model with scripted sign-in answers and virtual time.
class AppWindow : public testing::Test
{
protected:
    void open()
    {
        object = loader.create(QUrl(u"qrc:/Corvane/App/Main.qml"_s), { { u"viewModel"_s, QVariant::fromValue(&vm) } });
        ASSERT_TRUE(object);
        window = qobject_cast<QQuickWindow *>(object.get());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        gate = window->findChild<ContentGate *>();
        ASSERT_TRUE(gate);
    }

    // The object name of the one screen on show; fails when there is none or more than one.
    QString shownScreen() const
    {
        QStringList shown;
        for (const QString &name :
            { u"startupStage"_s, u"signedOutGate"_s, u"cliMissingGate"_s, u"mainShell"_s }) {
            if (QQuickItem *item = window->findChild<QQuickItem *>(name); item && item->isVisible())
                shown.append(name);
        }
        EXPECT_EQ(shown.size(), 1) << shown.join(u", "_s).toStdString();
        return shown.value(0);
    }

    bool waitForScreen(const QString &name)
    {
        return waitUntil([&] { return shownScreen() == name; }, 20s);
    }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    QQuickWindow *window = nullptr;
    ContentGate *gate = nullptr;
};

} // namespace

TEST_F(AppWindow, FollowsTheSignInStateThroughItsScreens)
{
    ports.scriptedClaude().authResult = ClaudeAuth::Unauthenticated{ u"Run claude auth login."_s };
    open();
    EXPECT_EQ(shownScreen(), u"startupStage"_s);

    ASSERT_TRUE(waitForScreen(u"signedOutGate"_s));
    QQuickItem *signedOut = window->findChild<QQuickItem *>(u"signedOutGate"_s);
    EXPECT_EQ(signedOut->property("title").toString(), u"Welcome to Corvane"_s);
    EXPECT_EQ(window->findChild<QQuickItem *>(u"loginGateNote"_s)->property("text").toString(),
        u"Run claude auth login."_s);

    ports.scriptedClaude().authResult = ClaudeAuth::BinaryMissing{ ClaudeCLIService::binaryMissingMessage() };
    vm.checkClaudeAuthentication();
    EXPECT_EQ(shownScreen(), u"startupStage"_s);
    ASSERT_TRUE(waitForScreen(u"cliMissingGate"_s));
    EXPECT_EQ(window->findChild<QQuickItem *>(u"cliMissingGate"_s)->property("subtitle").toString(),
        u"Install Claude Code CLI first"_s);

    ports.scriptedClaude().authResult = ClaudeAuth::Authenticated{};
    vm.checkClaudeAuthentication();
    EXPECT_EQ(shownScreen(), u"startupStage"_s);
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));
    EXPECT_TRUE(window->findChild<QQuickItem *>(u"dockedChatSidebar"_s)->isVisible());
    EXPECT_TRUE(window->findChild<QQuickItem *>(u"newChatHero"_s)->isVisible());
}

TEST_F(AppWindow, StageHandOffLastsSevenTenthsOfASecondAfterTheStage)
{
    open();
    ASSERT_TRUE(gate->stageHandoff().isValid());
    EXPECT_EQ(gate->stageHandoff().toDateTime(), gate->bloomEpoch());
    ASSERT_TRUE(waitForScreen(u"mainShell"_s));
    ports.clock->advance(699ms);
    EXPECT_TRUE(gate->stageHandoff().isValid());
    ports.clock->advance(1ms);
    EXPECT_FALSE(gate->stageHandoff().isValid());

    // A stage that goes and comes back within 0.7 s: the first clearing still clears the hand-off
    // that the second appearance set, with the same epoch.
    ports.scriptedClaude().authResult = ClaudeAuth::Unauthenticated{ u"signed out"_s };
    vm.state().session.authState.set(ClaudeAuth::Checking{});
    EXPECT_EQ(gate->stageHandoff().toDateTime(), gate->bloomEpoch());
    vm.state().session.authState.set(ClaudeAuth::Unauthenticated{ u"signed out"_s });
    ports.clock->advance(300ms);
    vm.state().session.authState.set(ClaudeAuth::Checking{});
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
