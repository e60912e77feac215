#include "agents/computeruse/computer_use_bridge.h"
#include "app/window_qml_plugins.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "shown_item.h"
#include "test_environment.h"
#include "test_window.h"
#include "ui/effects/glass_settings.h"
#include "ui/newchat/new_chat_stage.h"
#include "viewmodel/computeruse/computer_use_diagnostics.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/screen/settings_screen_model.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/sound/engine/sound_settings.h"
#include "wait_until.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Each control writes the key the feature that uses it reads, and that feature sees it at once.
TEST(SettingsScreenModel, ControlsWriteTheKeysTheirReadersUse)
{
    SettingsScreenModel screen;
    GlassSettings glass;

    EXPECT_TRUE(screen.soundEnabled());
    EXPECT_DOUBLE_EQ(screen.soundVolume(), 0.7);
    screen.setSoundVolume(0.25);
    screen.setSpaceFieldBed(true);
    screen.setSoundEnabled(false);
    EXPECT_EQ(SoundSettings::stored(), (SoundSettings{ .enabled = false, .volume = 0.25, .bed = true }));
    EXPECT_EQ(screen.volumeText(), u"25%"_s);

    UserDefaults::setValue(Preferences::glassAmount.key, u"MoreOpaque"_s);
    EXPECT_FALSE(screen.moreOpaqueGlass()); // read only: the odd value stays until the switch is used
    EXPECT_EQ(UserDefaults::value(Preferences::glassAmount.key)->toString(), u"MoreOpaque"_s);
    screen.setMoreOpaqueGlass(true);
    EXPECT_TRUE(glass.isMoreOpaque());
    screen.setMoreOpaqueGlass(false);
    EXPECT_FALSE(glass.isMoreOpaque());
    EXPECT_EQ(UserDefaults::value(Preferences::glassAmount.key)->toString(), u"standard"_s);

    EXPECT_EQ(screen.warpIntensity(), u"classic"_s);
    screen.setWarpIntensity(u"hyperspace"_s);
    EXPECT_EQ(NewChatWarp::storedIntensity(), NewChatWarpIntensity::Hyperspace);
    EXPECT_EQ(screen.starfieldDetail(), u"Long streaks, faster jump, faint nebula."_s);
    screen.setWarpIntensity(u"bogus"_s); // not a choice: nothing stored
    EXPECT_EQ(NewChatWarp::storedIntensity(), NewChatWarpIntensity::Hyperspace);

    screen.setNotificationsEnabled(false);
    EXPECT_FALSE(UserDefaults::boolValue(u"tarnwick.notifications.enabled"_s, true));
    EXPECT_FALSE(ComputerUseBridge::isEnabled());
    screen.setComputerUseEnabled(true);
    EXPECT_TRUE(ComputerUseBridge::isEnabled());
    screen.setGauntletLoop(true);
    screen.setUsageHoverPreview(false);
    EXPECT_TRUE(UserDefaults::boolValue(Preferences::gauntletLoop.key, false));
    EXPECT_FALSE(UserDefaults::boolValue(Preferences::usageHoverPreview.key, true));
}

// The settings screen over a window's view model, shown in a window tall enough for every card.
class SettingsScreenView : public testing::Test
{
protected:
    void SetUp() override
    {
        object = loader.createFromData(R"(
import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Settings
SettingsScreen {
    required property AppViewModel vm
    viewModel: vm
})",
            { { u"vm"_s, QVariant::fromValue(&vm) }, { u"screen"_s, QVariant::fromValue(&screen) } });
        ASSERT_TRUE(object);
        shown = std::make_unique<ShownItem>(object.get(), QSize(1440, 2600));
    }
    void TearDown() override
    {
        shown.reset();
        object.reset();
        settleBackgroundWork();
    }

    // Any item of the window by name, popups included.
    QQuickItem *item(const QString &name, QQuickItem *under = nullptr) const
    {
        if (!under)
            under = shown->window.contentItem();
        if (under->objectName() == name && under->isVisible())
            return under;
        for (QQuickItem *child : under->childItems())
            if (QQuickItem *found = item(name, child))
                return found;
        return nullptr;
    }
    void click(QQuickItem *target)
    {
        ASSERT_TRUE(target);
        QTest::mouseClick(&shown->window, Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    void clickSwitch(const QString &name) { click(item(u"switch"_s, item(name))); }
    void type(QQuickItem *field, const QString &text)
    {
        field->forceActiveFocus();
        for (const QChar character : text)
            QTest::keyClick(&shown->window, character.toLatin1());
    }
    Settings &settings() { return vm.settingsFeature(); }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
    // What the window's parts hand the screen while it shows.
    SettingsScreenModel screen;
    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    std::unique_ptr<ShownItem> shown;
};

TEST_F(SettingsScreenView, AgeMenuShowsAStoredOddAgeInItsPlaceAndAChoiceReachesTheViewModel)
{
    settings().setThreadVisibilityMaxAgeDays(45);
    QQuickItem *menu = item(u"threadAgeMenu"_s);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("text").toString(), u"Last 45 days"_s);
    click(menu);
    ASSERT_TRUE(waitUntil([&] { return item(u"menuEntry_Last 45 days"_s) != nullptr; }));
    QStringList texts;
    for (const QVariant &entry : menu->property("entries").toList())
        texts.append(entry.toMap().value(u"text"_s).toString());
    EXPECT_EQ(texts,
        (QStringList{ u"Last 3 days"_s, u"Last 7 days"_s, u"Last 10 days"_s, u"Last 14 days"_s, u"Last 30 days"_s,
            u"Last 45 days"_s, u"Last 60 days"_s, u"Last 90 days"_s, u"Last 180 days"_s, u"Last 365 days"_s,
            u"All history"_s }));
    EXPECT_TRUE(item(u"menuEntry_Last 45 days"_s)->property("checked").toBool());
    EXPECT_FALSE(item(u"menuEntry_Last 7 days"_s)->property("checked").toBool());

    click(item(u"menuEntry_Last 7 days"_s));
    EXPECT_EQ(settings().state().threadVisibilityMaxAgeDays.get(), 7);
    EXPECT_EQ(UserDefaults::value(Preferences::threadMaxAgeDays.key)->toInt(), 7);
    EXPECT_EQ(menu->property("text").toString(), u"Last 7 days"_s);

    settings().setThreadVisibilityMaxPrimaryThreads(1000);
    QQuickItem *count = item(u"threadCountMenu"_s);
    EXPECT_EQ(count->property("text").toString(), u"1000"_s);
    settings().setThreadVisibilityMaxPrimaryThreads(0);
    EXPECT_EQ(count->property("text").toString(), u"No limit"_s);

    // A screen reader hears what a menu chooses before its choice.
    const auto accessibleName = [](QQuickItem *control) {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(control);
        return read ? read->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(accessibleName(menu), u"Show recent threads: Last 7 days"_s);
    EXPECT_EQ(accessibleName(count), u"Show up to: No limit"_s);
}

TEST_F(SettingsScreenView, ChoosingAskInPlanModeLeavesPlanModeAndStoresAsk)
{
    settings().selectApprovalMode(ToolPermissionMode::FullAccess);
    settings().setPermissionMode(ToolPermissionMode::Plan);
    QQuickItem *picker = item(u"permissionModePicker"_s);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->property("selection").toString(), u"fullAccess"_s); // the mode outside plan mode

    click(item(u"segment_Ask"_s, picker));
    EXPECT_EQ(settings().state().selectedPermissionMode.get(), ToolPermissionMode::Ask);
    EXPECT_EQ(settings().state().lastSelectedNonPlanPermissionMode, ToolPermissionMode::Ask);
    EXPECT_EQ(UserDefaults::value(Preferences::permissionMode.key)->toString(), u"ask"_s);
    EXPECT_EQ(picker->property("selection").toString(), u"ask"_s);
    // The indicator moves under the chosen segment.
    QQuickItem *indicator = item(u"segmentIndicator"_s, picker);
    QQuickItem *ask = item(u"segment_Ask"_s, picker);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(waitUntil([&] {
        return std::abs(indicator->x() - (ask->x() + 3)) < 0.5 && std::abs(indicator->width() - ask->width()) < 0.5;
    }));
    click(item(u"segment_Full access"_s, picker));
    QQuickItem *full = item(u"segment_Full access"_s, picker);
    EXPECT_TRUE(waitUntil([&] { return std::abs(indicator->x() - (full->x() + 3)) < 0.5; }));
}

// A choice that cannot be stored (a folder stands where the settings file goes) shows as chosen, for
// this run only, and the window says that it was not saved.
TEST_F(SettingsScreenView, AChoiceThatCannotBeStoredSaysSo)
{
    const QString file = QSettings(UserDefaults::organization, UserDefaults::application).fileName();
    ASSERT_TRUE(QDir().mkpath(file + u"/in-the-way"_s));
    QQuickItem *picker = item(u"permissionModePicker"_s);
    ASSERT_TRUE(picker);
    click(item(u"segment_Ask"_s, picker));
    EXPECT_EQ(picker->property("selection").toString(), u"ask"_s);
    EXPECT_TRUE(waitUntil([&] {
        return vm.sessionFeature().state().statusText.get() == u"Your settings could not be saved (Is a directory)."_s;
    })) << vm.sessionFeature().state().statusText.get().toStdString();
    ASSERT_TRUE(QDir(file).removeRecursively());
}

TEST_F(SettingsScreenView, SoundOffDimsAndDisablesItsThreeRowsAndKeepsTheirValues)
{
    UserDefaults::setValue(Preferences::soundVolume.key, 0.005);
    EXPECT_EQ(item(u"volumeText"_s)->property("text").toString(), u"1%"_s);
    const QStringList dependents{ u"volumeControl"_s, u"spaceFieldBedSwitch"_s, u"seismicPreviewButton"_s };
    for (const QString &name : dependents) {
        EXPECT_TRUE(item(name)->isEnabled()) << name.toStdString();
        EXPECT_DOUBLE_EQ(item(name)->opacity(), 1.0);
    }
    clickSwitch(u"soundSwitch"_s);
    EXPECT_FALSE(SoundSettings::storedSoundEnabled());
    for (const QString &name : dependents) {
        EXPECT_FALSE(item(name)->isEnabled()) << name.toStdString();
        EXPECT_DOUBLE_EQ(item(name)->opacity(), 0.4);
    }
    EXPECT_TRUE(item(u"switch"_s, item(u"soundSwitch"_s))->isEnabled());
    EXPECT_DOUBLE_EQ(SoundSettings::storedSoundVolume(), 0.005);
}

TEST_F(SettingsScreenView, KimiKeyOfSpacesCannotConnect_AKeychainFailureShowsItsStatus_SuccessEmptiesTheField)
{
    QQuickItem *field = item(u"kimiKeyField"_s);
    QQuickItem *connect = item(u"kimiConnectButton"_s);
    ASSERT_TRUE(field && connect);
    type(field, u"   "_s);
    EXPECT_FALSE(connect->isEnabled());
    type(field, u"k1"_s);
    EXPECT_TRUE(connect->isEnabled());

    ports.credentials->kimiKeySaveFailure = Keychain::KeychainError::NoBackend;
    click(connect);
    QQuickItem *message = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return (message = item(u"kimiConnectionMessage"_s)) != nullptr;
    }));
    EXPECT_EQ(message->property("text").toString(),
        u"The Kimi key could not be saved to the keychain (%1)."_s.arg(
            Keychain::userMessage(Keychain::KeychainError::NoBackend)));
    EXPECT_EQ(field->property("secret").toString(), u"   k1"_s);
    EXPECT_FALSE(vm.session()->isKimiConnected());
    EXPECT_FALSE(ports.credentials->kimiKey);

    ports.credentials->kimiKeySaveFailure.reset();
    click(connect);
    ASSERT_TRUE(waitUntil([&] { return vm.session()->isKimiConnected(); }));
    EXPECT_TRUE(ports.credentials->kimiKey);
    EXPECT_EQ(field->property("text").toString(), QString());
    EXPECT_EQ(message->property("text").toString(),
        u"Kimi Code is connected and its models are available in the composer."_s);
    EXPECT_EQ(connect->property("text").toString(), u"Update"_s);

    click(item(u"kimiDisconnectButton"_s));
    EXPECT_FALSE(vm.session()->isKimiConnected());
    ASSERT_TRUE(waitUntil([&] { return !ports.credentials->kimiKey; }));
    EXPECT_EQ(connect->property("text").toString(), u"Connect"_s);
    EXPECT_FALSE(item(u"kimiDisconnectButton"_s));
}

TEST_F(SettingsScreenView, LogOutAsksFirstThenSignsTheWindowOut)
{
    vm.checkClaudeAuthentication();
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return vm.session()->authState() == SessionViewModel::AuthState::Authenticated;
    }));
    QQuickItem *logout = item(u"claudeLogoutButton"_s);
    ASSERT_TRUE(logout && logout->isEnabled());
    click(logout);
    ASSERT_TRUE(waitUntil([&] { return item(u"logoutDialog"_s) || item(u"dialogConfirmButton"_s); }));
    EXPECT_EQ(ports.scriptedClaude().logouts, 0);
    click(item(u"dialogConfirmButton"_s));
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return vm.session()->authState() == SessionViewModel::AuthState::Unauthenticated;
    }));
    EXPECT_EQ(ports.scriptedClaude().logouts, 1);
    EXPECT_FALSE(object->property("isLoggingOut").toBool());
}

TEST_F(SettingsScreenView, ResetAsksFirstThenClearsTheSidebarCustomisations)
{
    UserDefaults::setTextMap(u"tarnwick.folderTitleOverrides"_s, { { u"/p"_s, u"Mine"_s } });
    click(item(u"resetSidebarButton"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"dialogConfirmButton"_s) != nullptr; }));
    EXPECT_FALSE(UserDefaults::textMap(u"tarnwick.folderTitleOverrides"_s).isEmpty());
    click(item(u"dialogConfirmButton"_s));
    EXPECT_EQ(vm.session()->statusText(), u"Sidebar customizations reset"_s);
    EXPECT_TRUE(UserDefaults::textMap(u"tarnwick.folderTitleOverrides"_s).isEmpty());
}

// A helper that answers each command at once: every permission granted, two running applications,
// a small tree of the application it was asked for, and a capture copied from FAKE_JPEG to --path.
const char *fakeHelper = R"(#!/usr/bin/env python3
import json, os, sys
command = sys.argv[2]
options = dict(a[2:].split("=", 1) for a in sys.argv[3:])
if command == "ensure-access":
    print(json.dumps({"ok": True, "accessibility": True, "screen_recording": True}))
elif command == "list-apps":
    print(json.dumps({"ok": True, "count": 2, "apps": [
        {"name": "Calculator", "pid": 31, "bundle_id": "calculator", "active": False},
        {"name": "Text Editor", "pid": 32, "bundle_id": "text-editor", "active": True}]}))
elif command == "get-app-state":
    print("reading the tree")
    print(json.dumps({"ok": True, "app_name": options["app"], "bundle_id": "calculator", "pid": 31,
                      "window_title": options["app"] + " Window", "node_count": 3,
                      "tree_text": "0 frame\n\t1 push button 7\n\t2 push button ="}))
elif command == "capture-window":
    with open(os.environ["FAKE_JPEG"], "rb") as source, open(options["path"], "wb") as target:
        target.write(source.read())
    print(json.dumps({"ok": True, "path": options["path"], "capture_mode": "window-x11-composite"}))
else:
    print(json.dumps({"ok": False, "error": "Unknown command " + command}))
    sys.exit(1)
)";

// The diagnostics rows against a helper: the target menu lists the running applications, each
// test's button reads "Testing…" while it runs, and the report, and the capture above its report,
// show when it ends.
TEST_F(SettingsScreenView, ComputerUseDiagnosticsRunTheHelperAgainstTheChosenTargetAndShowItsReports)
{
    const QString home = TestEnvironment::scratchHome();
    const QString helper = TestEnvironment::writeFile(home + u"/fake-helper"_s, fakeHelper);
    QFile::setPermissions(helper, QFile::permissions(helper) | QFileDevice::ExeOwner);
    QImage window(320, 200, QImage::Format_RGB32);
    window.fill(QColor(0x2b, 0x2f, 0x3a));
    {
        QPainter painter(&window);
        painter.fillRect(0, 0, 320, 28, QColor(0x44, 0x4a, 0x58));
        for (int key = 0; key < 12; ++key)
            painter.fillRect(20 + (key % 4) * 72, 44 + (key / 4) * 50, 64, 42, QColor(0x5c, 0x8d, 0xd6));
    }
    ASSERT_TRUE(window.save(home + u"/window.jpg"_s, "JPEG"));
    qputenv("FAKE_JPEG", (home + u"/window.jpg"_s).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.toUtf8());
    auto *diagnostics = screen.diagnostics();
    ASSERT_TRUE(diagnostics);
    diagnostics->setExecutable(helper);
    QQuickItem *treeButton = item(u"computerUseTreeTestButton"_s);
    QQuickItem *captureButton = item(u"computerUseCaptureTestButton"_s);
    ASSERT_TRUE(treeButton && captureButton);
    EXPECT_EQ(treeButton->property("text").toString(), u"Read Controls"_s);
    EXPECT_EQ(captureButton->property("text").toString(), u"Read and Capture"_s);
    EXPECT_FALSE(item(u"computerUseTreeReport"_s));
    EXPECT_FALSE(item(u"computerUseCapture"_s));

    // No target before the running applications are known; the first of them becomes it.
    QQuickItem *targetMenu = item(u"computerUseTargetMenu"_s);
    ASSERT_TRUE(targetMenu);
    EXPECT_EQ(targetMenu->property("text").toString(), u"First running app"_s);
    click(targetMenu);
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem *last = item(u"menuEntry_Text Editor"_s);
            return last && last->y() > item(u"menuEntry_Calculator"_s)->y();
        },
        30s));
    EXPECT_EQ(targetMenu->property("text").toString(), u"Calculator"_s);
    EXPECT_TRUE(item(u"menuEntry_Calculator"_s)->property("checked").toBool());
    click(item(u"menuEntry_Text Editor"_s));
    EXPECT_EQ(diagnostics->target(), u"Text Editor"_s);
    EXPECT_EQ(targetMenu->property("text").toString(), u"Text Editor"_s);

    click(treeButton);
    EXPECT_EQ(treeButton->property("text").toString(), u"Testing…"_s);
    EXPECT_FALSE(treeButton->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return treeButton->isEnabled(); }, 30s));
    EXPECT_EQ(treeButton->property("text").toString(), u"Read Controls"_s);
    QQuickItem *treeReport = item(u"computerUseTreeReport"_s);
    ASSERT_TRUE(treeReport);
    const QString treeText = u"Corvane can read Text Editor: 3 items in its window \u201cText Editor Window\u201d.\n\n"
                             "0 frame\n\t1 push button 7\n\t2 push button ="_s;
    EXPECT_EQ(item(u"reportText"_s, treeReport)->property("text").toString(), treeText);
    EXPECT_GE(treeReport->height(), 96);
    EXPECT_LE(treeReport->height(), 260);
    // A screen reader reads the report as the text it is.
    QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(item(u"reportText"_s, treeReport));
    ASSERT_TRUE(readable);
    EXPECT_EQ(readable->role(), QAccessible::StaticText);
    EXPECT_EQ(readable->text(QAccessible::Name), treeText);

    click(captureButton);
    EXPECT_FALSE(captureButton->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return captureButton->isEnabled(); }, 30s));
    QQuickItem *image = item(u"computerUseCaptureImage"_s);
    ASSERT_TRUE(image) << diagnostics->captureTestReport().toStdString();
    ASSERT_TRUE(waitUntil([&] { return image->property("status").toInt() == 1; })); // Image.Ready
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(320, 200));
    EXPECT_DOUBLE_EQ(image->height(), 260); // the card is wide enough for 416 x 260
    EXPECT_DOUBLE_EQ(image->width(), 416);
    const QString path = diagnostics->captureImagePath();
    EXPECT_FALSE(path.isEmpty());
    EXPECT_EQ(item(u"reportText"_s, item(u"computerUseCaptureReport"_s))->property("text").toString(),
        u"Corvane can read Text Editor (3 items) and capture its window \u201cText Editor Window\u201d (320 \u00d7 200 "
        "pixels).\n\n0 frame\n\t1 push button 7\n\t2 push button ="_s);

    const QString screens = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    if (!screens.isEmpty()) {
        QQuickItem *card = item(u"computerUseCard"_s);
        auto *content = object->property("contentItem").value<QQuickItem *>();
        object->setProperty("contentY", card->mapToItem(content, QPointF()).y() - 40);
        shown->window.setColor(QColor(0x1c, 0x1e, 0x24));
        QTest::qWait(200); // for the picture only: it decides nothing
        const QRectF area = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        shown->window.grabWindow()
            .copy(area.toAlignedRect().adjusted(-20, -20, 20, 20))
            .save(screens + u"/settings-computer-use-diagnostics.png"_s);
    }
}

TEST_F(SettingsScreenView, AboutShowsTheBuildsVersionAndTheSystem)
{
    QQuickItem *version = item(u"appVersionText"_s);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->property("text").toString().startsWith(u"0.1.0 ("_s))
        << version->property("text").toString().toStdString();
    EXPECT_EQ(item(u"notificationSettingsRow"_s) != nullptr, screen.hasNotificationSettings());
}

} // namespace
