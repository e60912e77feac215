#include "agents/computeruse/computer_use_bridge.h"
#include "desktop_session.h"
#include "test_environment.h"
#include "viewmodel/computeruse/computer_use_diagnostics.h"
#include "viewmodel/computeruse/computer_use_permission_model.h"
#include "wait_until.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString fixtureApp = u"computer_use_fixture"_s;
// The controls window: at (100, 100), 640 x 480; the colour panel at (440, 300)-(600, 420) of it.
constexpr QRgb panelColour = 0xd03c8c;
const QPoint panelCentre(100 + 520, 100 + 360);

// The index of the first tree line with that role and label.
std::optional<int> indexOf(const QString &treeText, const QString &roleAndLabel)
{
    const QRegularExpression line(
        u"^\\t*(\\d+) "_s + QRegularExpression::escape(roleAndLabel) + u"(,|$)"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(treeText);
    return match.hasMatch() ? std::optional(match.captured(1).toInt()) : std::nullopt;
}

QByteArray jsonError(const QString &message)
{
    return QJsonDocument(QJsonObject{ { u"error"_s, message }, { u"ok"_s, false } }).toJson(QJsonDocument::Compact)
        + '\n';
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12
        && std::abs(qBlue(a) - qBlue(b)) < 12;
}

class ComputerUseDesktop : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        fixture = session.startFixture();
        ASSERT_TRUE(fixture) << "the fixture did not come up on the accessibility bus";
    }

    // The fixture's tree, and the index of one of its elements.
    int elementIndex(const QString &roleAndLabel)
    {
        const DesktopSession::Answer state = session.helper({ u"get-app-state"_s, u"--app"_s, fixtureApp });
        const std::optional<int> index = indexOf(state.json.value(u"tree_text"_s).toString(), roleAndLabel);
        EXPECT_TRUE(index) << roleAndLabel.toStdString() << " is not in " << state.output.toStdString();
        return index.value_or(-1);
    }

    // A second window over the fixture's, as the topmost window of the display.
    void cover() { ASSERT_TRUE(session.startFixture({ u"--cover"_s })); }

    static std::function<bool(const QJsonObject &)> event(const QString &name)
    {
        return [name](const QJsonObject &event) { return event.value(u"event"_s) == name; };
    }

    DesktopSession session;
    DesktopSession::Fixture *fixture = nullptr;
};

} // namespace

TEST_F(ComputerUseDesktop, GetAppState_ListsTheWindowAndItsElementsWithIndexes)
{
    for (const QString &query : { fixtureApp, u"  COMPUTER_USE_FIXTURE \n"_s, QString::number(fixture->pid()) }) {
        const DesktopSession::Answer answer = session.helper({ u"get-app-state"_s, u"--app"_s, query });
        ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
        EXPECT_EQ(answer.json.value(u"pid"_s).toInteger(), fixture->pid());
        EXPECT_EQ(answer.json.value(u"window_title"_s), u"Computer Use Fixture"_s);
        EXPECT_EQ(answer.json.value(u"passive_observation"_s), true);
        EXPECT_EQ(answer.json.value(u"changed_foreground_app"_s), false);
        const QStringList lines = answer.json.value(u"tree_text"_s).toString().split(u'\n');
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines.at(0), u"App=computer_use_fixture (pid "_s + QString::number(fixture->pid()) + u')');
        EXPECT_EQ(lines.at(1), u"Window: \"Computer Use Fixture\", App: computer_use_fixture."_s);
        EXPECT_TRUE(lines.at(2).startsWith(u"0 "_s)) << lines.at(2).toStdString();
        EXPECT_EQ(answer.json.value(u"node_count"_s).toInteger(), lines.size() - 2);
        EXPECT_TRUE(indexOf(lines.join(u'\n'), u"push button Count"_s));
        EXPECT_TRUE(lines.join(u'\n').contains(u" check box Remember, Settable: Focused, Secondary Actions: Toggle"_s))
            << lines.join(u'\n').toStdString();
    }

    const QList<std::pair<QStringList, QString>> failures{
        { { u"get-app-state"_s }, u"Missing app. Passive AX mode requires an explicit app target."_s },
        { { u"get-app-state"_s, u"--app"_s, u"  "_s },
            u"Missing app. Passive AX mode requires an explicit app target."_s },
        { { u"get-app-state"_s, u"--app"_s, u" No Such App "_s }, u"Requested app is not running: No Such App"_s },
        { { u"get-app-state"_s, u"--app"_s, u"-1"_s }, u"Requested app is not running: -1"_s }
    };
    for (const auto &[arguments, message] : failures) {
        const DesktopSession::Answer answer = session.helper(arguments);
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.output, jsonError(message));
    }
}

TEST_F(ComputerUseDesktop, GetAppState_ALargeTreeStopsAtTheNodeLimit)
{
    DesktopSession::Fixture *grid = session.startFixture({ u"--grid"_s });
    ASSERT_TRUE(grid);
    const DesktopSession::Answer answer
        = session.helper({ u"get-app-state"_s, u"--app"_s, QString::number(grid->pid()) });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    EXPECT_EQ(answer.json.value(u"node_count"_s).toInteger(), 900);
    const QString tree = answer.json.value(u"tree_text"_s).toString();
    EXPECT_TRUE(tree.endsWith(u"\nTree truncated at 900 nodes."_s)) << tree.right(200).toStdString();
    EXPECT_TRUE(tree.contains(u"\n899 "_s) || tree.contains(u"\t899 "_s));
}

TEST_F(ComputerUseDesktop, ClickIndex_ClicksTheCoveredButtonWithoutMovingThePointer)
{
    const int button = elementIndex(u"push button Count"_s);
    cover();
    const QPoint pointer = session.pointer();
    const DesktopSession::Answer answer
        = session.helper({ u"click-index"_s, u"--app"_s, fixtureApp, u"--index"_s, QString::number(button) });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    EXPECT_EQ(answer.json.value(u"mode"_s), u"ax-index"_s);
    EXPECT_EQ(answer.json.value(u"clicked_x"_s).toInteger(), 200);
    EXPECT_EQ(answer.json.value(u"clicked_y"_s).toInteger(), 140);
    const std::optional<QJsonObject> click = fixture->waitForEvent(event(u"click"_s));
    ASSERT_TRUE(click);
    EXPECT_EQ(click->value(u"count"_s).toInt(), 1);
    EXPECT_TRUE(answer.json.value(u"tree_text"_s).toString().contains(u"\nWindow: \"Computer Use Fixture\""_s));
    // A later snapshot shows the button's new label.
    EXPECT_TRUE(
        indexOf(session.helper({ u"get-app-state"_s, u"--app"_s, fixtureApp }).json.value(u"tree_text"_s).toString(),
            u"push button Count 1"_s));
    EXPECT_EQ(session.pointer(), pointer);

    const QList<std::pair<QStringList, QString>> failures{ { { u"--index"_s, u"1.0"_s }, u"Missing index"_s },
        { { u"--index"_s, u" 1"_s }, u"Missing index"_s }, { {}, u"Missing index"_s },
        { { u"--index"_s, u"5000"_s }, u"Element index 5000 not found"_s },
        { { u"--index"_s, u"-2"_s }, u"Element index -2 not found"_s } };
    for (const auto &[options, message] : failures) {
        const DesktopSession::Answer failed
            = session.helper(QStringList{ u"click-index"_s, u"--app"_s, fixtureApp } + options);
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.output, jsonError(message));
    }
}

TEST_F(ComputerUseDesktop, ClickIndex_TheRightButtonShowsTheMenuAndNeverFallsBackToFocus)
{
    const int field = elementIndex(u"text Name"_s);
    const int options = elementIndex(u"button menu Options"_s);
    // The line edit could take the focus, but it has no menu and no press.
    DesktopSession::Answer answer = session.helper(
        { u"click-index"_s, u"--app"_s, fixtureApp, u"--index"_s, QString::number(field), u"--button"_s, u"Right"_s });
    EXPECT_EQ(answer.output, jsonError(u"AX action failed for element index "_s + QString::number(field)));

    // Opening the menu keeps the application from answering until the menu closes: still done.
    answer = session.helper({ u"click-index"_s, u"--app"_s, fixtureApp, u"--index"_s, QString::number(options),
        u"--button"_s, u"right"_s });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    EXPECT_EQ(answer.json.value(u"mode"_s), u"ax-index"_s);
    EXPECT_TRUE(fixture->waitForEvent(event(u"menu"_s)));
    const QList<QJsonObject> events = fixture->events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), event(u"menu"_s)), 1) << "the menu opened once";
}

TEST_F(ComputerUseDesktop, SetValue_SetsExactlyATextThatBeginsWithDashes)
{
    const int field = elementIndex(u"text Name"_s);
    cover();
    const DesktopSession::Answer answer = session.helper(
        { u"set-value"_s, u"--app"_s, fixtureApp, u"--index"_s, QString::number(field), u"--value=--force"_s });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    EXPECT_EQ(answer.json.value(u"mode"_s), u"ax-set-value"_s);
    EXPECT_EQ(answer.json.value(u"updated_value"_s), u"--force"_s);
    const std::optional<QJsonObject> text = fixture->waitForEvent(event(u"text"_s));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->value(u"text"_s), u"--force"_s);

    // A push button takes no value.
    const int button = elementIndex(u"push button Count"_s);
    const DesktopSession::Answer refused = session.helper(
        { u"set-value"_s, u"--app"_s, fixtureApp, u"--index"_s, QString::number(button), u"--value"_s, u"x"_s });
    EXPECT_EQ(refused.output,
        jsonError(u"Element index "_s + QString::number(button) + u" does not accept AXValue updates"_s));
}

TEST_F(ComputerUseDesktop, PostKey_ReturnGoesByTheElementsActionAndOtherKeysAsKeyEvents)
{
    const int field = elementIndex(u"text Name"_s);
    const int button = elementIndex(u"push button Count"_s);
    cover();

    // The button presses by its action, no key event.
    DesktopSession::Answer answer = session.helper(
        { u"post-key"_s, u"--app"_s, fixtureApp, u"--key"_s, u" RETURN "_s, u"--index"_s, QString::number(button) });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    EXPECT_EQ(answer.json.value(u"mode"_s), u"ax-secondary-action"_s);
    EXPECT_EQ(answer.json.value(u"action"_s), u"AXPress"_s);
    EXPECT_EQ(answer.json.value(u"key"_s), u"return"_s);
    ASSERT_TRUE(fixture->waitForEvent(event(u"click"_s)));

    // The line edit is focused and takes Tab as a key.
    answer = session.helper(
        { u"post-key"_s, u"--app"_s, fixtureApp, u"--key"_s, u"tab"_s, u"--index"_s, QString::number(field) });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    EXPECT_EQ(answer.json.value(u"mode"_s), u"pid-post-key"_s);
    const std::optional<QJsonObject> tab = fixture->waitForEvent([](const QJsonObject &event) {
        return event.value(u"event"_s) == u"key"_s && event.value(u"key"_s) == u"Tab"_s;
    });
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->value(u"widget"_s), u"name"_s);

    // Return reaches the line edit by its confirming action.
    answer = session.helper(
        { u"post-key"_s, u"--app"_s, fixtureApp, u"--key"_s, u"enter"_s, u"--index"_s, QString::number(field) });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    EXPECT_EQ(answer.json,
        (QJsonObject{ { u"action"_s, u"AXConfirm"_s }, { u"key"_s, u"enter"_s },
            { u"mode"_s, u"ax-secondary-action"_s }, { u"ok"_s, true } }));
    EXPECT_TRUE(fixture->waitForEvent(event(u"activate"_s)));
    EXPECT_TRUE(fixture->waitForEvent(event(u"return"_s)));
    const QList<QJsonObject> events = fixture->events();
    EXPECT_EQ(
        events.count(QJsonObject{ { u"event"_s, u"key"_s }, { u"key"_s, u"Return"_s }, { u"widget"_s, u"name"_s } }), 0)
        << "no key event besides the action";

    const QList<std::pair<QStringList, QString>> failures{ { { u"post-key"_s, u"--key"_s, u"tab"_s },
                                                               u"Requested app is not running: unknown"_s },
        { { u"post-key"_s, u"--app"_s, u"nothing"_s, u"--key"_s, u"x"_s }, u"Requested app is not running: nothing"_s },
        { { u"post-key"_s, u"--app"_s, fixtureApp }, u"Missing key"_s },
        { { u"post-key"_s, u"--app"_s, fixtureApp, u"--key"_s }, u"Unsupported key for app-scoped post-key: 1"_s },
        { { u"post-key"_s, u"--app"_s, fixtureApp, u"--key"_s, u"a"_s },
            u"Unsupported key for app-scoped post-key: a"_s } };
    for (const auto &[arguments, message] : failures)
        EXPECT_EQ(session.helper(arguments).output, jsonError(message));
}

TEST_F(ComputerUseDesktop, PostKeyAndScroll_UseTheRealDevicesOnlyForTheFocusedApplication)
{
    const int field = elementIndex(u"text Name"_s);
    ASSERT_TRUE(session.focusWindowOf(fixture->pid()));
    ASSERT_TRUE(waitUntil([&] {
        const QJsonArray apps = session.helper({ u"list-apps"_s }).json.value(u"apps"_s).toArray();
        return !apps.isEmpty() && apps.at(0).toObject().value(u"active"_s) == true;
    })) << "the fixture never became the focused application";

    const DesktopSession::Answer key = session.helper(
        { u"post-key"_s, u"--app"_s, fixtureApp, u"--key"_s, u"TAB"_s, u"--index"_s, QString::number(field) });
    ASSERT_EQ(key.status, 0) << key.output.toStdString();
    EXPECT_EQ(key.json.value(u"delivery"_s), u"xtest"_s);
    EXPECT_TRUE(fixture->waitForEvent([](const QJsonObject &event) {
        return event.value(u"event"_s) == u"key"_s && event.value(u"key"_s) == u"Tab"_s;
    }));

    // Pages beyond the limit scroll the limit, whatever their number.
    const QList<std::pair<QString, int>> pages{ { u"3"_s, 3 }, { u"1000000000"_s, 50 }, { u"1000000000000"_s, 50 },
        { u"0"_s, 1 } };
    for (const auto &[given, scrolledPages] : pages) {
        const DesktopSession::Answer scrolled
            = session.helper({ u"scroll"_s, u"--app"_s, fixtureApp, u"--direction"_s, u"UP"_s, u"--pages"_s, given });
        EXPECT_EQ(scrolled.json,
            (QJsonObject{ { u"direction"_s, u"up"_s }, { u"lines"_s, scrolledPages * 10 }, { u"ok"_s, true },
                { u"pages"_s, scrolledPages } }))
            << given.toStdString();
    }
}

TEST_F(ComputerUseDesktop, CaptureWindow_TakesTheCoveredWindowAsItIs)
{
    cover();
    const QString path = TestEnvironment::scratchHome() + u"/shots/new/fixture.jpg"_s;
    const DesktopSession::Answer answer = session.helper(
        { u"capture-window"_s, u"--pid"_s, QString::number(fixture->pid()), u"--path"_s, u" "_s + path + u" "_s });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    EXPECT_EQ(answer.json.value(u"path"_s), path);
    EXPECT_EQ(answer.json.value(u"window_title"_s), u"Computer Use Fixture"_s);
    EXPECT_EQ(answer.json.value(u"capture_mode"_s), u"window-x11-composite"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(3).startsWith("\xff\xd8\xff")) << "not a JPEG file";
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(640, 480));
    EXPECT_EQ(answer.json.value(u"width"_s).toInt(), 640);
    EXPECT_EQ(answer.json.value(u"height"_s).toInt(), 480);
    EXPECT_TRUE(near(image.pixel(520, 360), panelColour)) << std::hex << image.pixel(520, 360);
    EXPECT_FALSE(near(image.pixel(300, 400), panelColour));
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        QFile::remove(folder + u"/covered-window-capture.jpg"_s);
        QFile::copy(path, folder + u"/covered-window-capture.jpg"_s);
    }

    const QList<std::pair<QStringList, QString>> failures{ { { u"--pid"_s, u"0"_s, u"--path"_s, path },
                                                               u"Missing target app or pid for window capture"_s },
        { { u"--pid"_s, u" 12"_s, u"--path"_s, path }, u"Missing target app or pid for window capture"_s },
        { { u"--app"_s, fixtureApp, u"--path"_s, u" "_s }, u"Missing output path for window capture"_s },
        { { u"--pid"_s, QString::number(getpid()), u"--path"_s, path }, u"No visible target app window"_s } };
    for (const auto &[options, message] : failures)
        EXPECT_EQ(session.helper(QStringList{ u"capture-window"_s } + options).output, jsonError(message));
}

TEST_F(ComputerUseDesktop, ClickPoint_ActsOnTheElementUnderThePointOrFails)
{
    cover();
    // The covered button is the fixture's element at its centre; the cover never sees the click.
    DesktopSession::Answer answer
        = session.helper({ u"click-point"_s, u"--app"_s, fixtureApp, u"--x"_s, u"200"_s, u"--y"_s, u"140.5"_s });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    EXPECT_EQ(answer.json.value(u"mode"_s), u"ax-point-app"_s);
    EXPECT_EQ(answer.json.value(u"clicked_x"_s).toInteger(), 200);
    ASSERT_TRUE(fixture->waitForEvent(event(u"click"_s)));

    // The colour panel and the window around it have no action and take no focus.
    const QString x = QString::number(panelCentre.x());
    const QString y = QString::number(panelCentre.y());
    answer = session.helper({ u"click-point"_s, u"--app"_s, fixtureApp, u"--x"_s, x, u"--y"_s, y });
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(answer.output, jsonError(u"AX action failed at point"_s));
    // Without an application, the cover's window is what lies there, and it refuses too.
    answer = session.helper({ u"click-point"_s, u"--x"_s, x, u"--y"_s, y });
    EXPECT_EQ(answer.output, jsonError(u"AX action failed at point"_s));

    for (const QStringList &options :
        { QStringList{ u"--x"_s, u"1,5"_s, u"--y"_s, u"3"_s }, QStringList{ u"--x"_s, u"4"_s } })
        EXPECT_EQ(session.helper(QStringList{ u"click-point"_s, u"--app"_s, fixtureApp } + options).output,
            jsonError(u"Missing x/y"_s));
    const QList<QJsonObject> events = fixture->events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), event(u"click"_s)), 1)
        << "only the one click reached the fixture";
}

TEST_F(ComputerUseDesktop, UnknownCommand_IsExactlyOneErrorLine)
{
    const QByteArray expected = "{\"error\":\"Unknown command: List-Apps\",\"ok\":false}\n";
    const DesktopSession::Answer direct = session.helper({ u"--corvane-computer-use-helper"_s, u"List-Apps"_s });
    EXPECT_EQ(direct.status, 1);
    EXPECT_EQ(direct.output, expected);
    // The process entry hands the same arguments over, whatever precedes the flag.
    const DesktopSession::Answer handedOver = session.application(
        { u"--verbose"_s, u"--corvane-computer-use-helper"_s, u"List-Apps"_s, u"--app"_s, u"x"_s });
    EXPECT_EQ(handedOver.status, 1);
    EXPECT_EQ(handedOver.output, expected);
    const DesktopSession::Answer listed = session.application({ u"--corvane-computer-use-helper"_s, u"list-apps"_s });
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.json.value(u"count"_s).toInt(), 1);
    EXPECT_EQ(session.application({ u"--corvane-computer-use-helper"_s }).output, "started normally\n");
}

TEST_F(ComputerUseDesktop, ListApps_ShowsWindowedApplicationsSortedByName)
{
    const DesktopSession::Answer answer = session.helper({ u"list-apps"_s });
    ASSERT_EQ(answer.status, 0);
    const QJsonArray apps = answer.json.value(u"apps"_s).toArray();
    ASSERT_EQ(apps.size(), 1) << answer.output.toStdString();
    EXPECT_EQ(apps.at(0).toObject(),
        (QJsonObject{ { u"active"_s, false }, { u"bundle_id"_s, fixtureApp }, { u"name"_s, fixtureApp },
            { u"pid"_s, fixture->pid() }, { u"responding"_s, true } }));
    EXPECT_EQ(answer.json.value(u"count"_s).toInt(), 1);
}

TEST_F(ComputerUseDesktop, LaunchApp_StartsAnInstalledEntryAndNothingElse)
{
    const QTemporaryDir systemData;
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + u"/applications"_s;
    TestEnvironment::writeFile(applications + u"/org.corvane.TestFixture.desktop"_s,
        "[Desktop Entry]\nType=Application\nName=Corvane Test Fixture\nExec=\"" CORVANE_COMPUTER_USE_FIXTURE
        "\" --cover %U\n");
    QProcessEnvironment environment;
    environment.insert(u"XDG_DATA_DIRS"_s, systemData.path());

    const DesktopSession::Answer launched
        = session.helper({ u"launch-app"_s, u"--app"_s, u"Corvane Test Fixture"_s }, environment);
    ASSERT_EQ(launched.status, 0) << launched.output.toStdString();
    EXPECT_EQ(launched.json.value(u"app_id"_s), u"org.corvane.TestFixture"_s);
    const qint64 pid = launched.json.value(u"pid"_s).toInteger();
    ASSERT_GT(pid, 0);
    const bool appeared = session.waitForApp(pid);
    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(appeared) << "the launched fixture never showed its window";

    const QList<std::pair<QString, QString>> refusals{
        { u"/usr/bin/xterm"_s,
            u"launch-app starts installed applications by name or id, not a path: /usr/bin/xterm"_s },
        { u"" CORVANE_COMPUTER_USE_FIXTURE ""_s,
            u"launch-app starts installed applications by name or id, not a path: " CORVANE_COMPUTER_USE_FIXTURE ""_s },
        { u"xterm"_s, u"No installed application matches: xterm"_s }, { u""_s, u"Missing app"_s }
    };
    for (const auto &[app, message] : refusals)
        EXPECT_EQ(session.helper({ u"launch-app"_s, u"--app"_s, app }, environment).output, jsonError(message));
}

TEST_F(ComputerUseDesktop, EnsureAccess_EnablesTheAccessibilityBusOnlyWithTheUsersConsent)
{
    const auto access
        = [&](const QStringList &options) { return session.helper(QStringList{ u"ensure-access"_s } + options); };
    DesktopSession::Answer answer = access({ u"--prompt"_s });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    ASSERT_EQ(answer.json.value(u"accessibility"_s), false) << "the private session starts with the bus disabled";
    EXPECT_EQ(answer.json.value(u"screen_recording"_s), true);
    EXPECT_EQ(answer.json.value(u"display"_s), u"x11"_s);
    EXPECT_EQ(answer.json.value(u"ok"_s), false);
    EXPECT_EQ(answer.json.value(u"bridge"_s), u"corvane-main-binary"_s);
    EXPECT_EQ(answer.json.value(u"pid"_s).toInteger() > 0, true);

    QSettings(u"qel"_s, u"Corvane"_s).setValue(u"tarnwick.computerUse.accessConsent"_s, true);
    EXPECT_EQ(access({ u"--prompt"_s, u"0"_s }).json.value(u"accessibility"_s), false) << "only 1 prompts";
    answer = access({ u"--prompt"_s });
    EXPECT_EQ(answer.json.value(u"accessibility"_s), true);
    EXPECT_EQ(answer.json.value(u"ok"_s), true);
    EXPECT_EQ(access({}).json.value(u"accessibility"_s), true);

    // A Wayland session without an X display: no capture, and it says why.
    QProcessEnvironment wayland;
    wayland.insert(u"DISPLAY"_s, QString());
    wayland.insert(u"WAYLAND_DISPLAY"_s, u"wayland-0"_s);
    answer = session.helper({ u"ensure-access"_s }, wayland);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.json.value(u"screen_recording"_s), false);
    EXPECT_EQ(answer.json.value(u"display"_s), u"wayland-without-x11"_s);
    EXPECT_EQ(answer.json.value(u"ok"_s), false);
}

TEST_F(ComputerUseDesktop, ScreenBoundsAndScroll_FollowTheDisplayAndTheFrontApplication)
{
    const DesktopSession::Answer bounds = session.helper({ u"screen-bounds"_s });
    EXPECT_EQ(bounds.json,
        (QJsonObject{ { u"ok"_s, true }, { u"min_x"_s, 0 }, { u"min_y"_s, 0 }, { u"max_x"_s, 1280 },
            { u"max_y"_s, 800 }, { u"width"_s, 1280 }, { u"height"_s, 800 } }));
    // Nothing has the input focus: the wheel would reach whatever lies under the pointer.
    EXPECT_EQ(session.helper({ u"scroll"_s, u"--app"_s, fixtureApp, u"--direction"_s, u"down"_s }).output,
        jsonError(u"Refusing to send global scroll events while the target app is in background."_s));
    EXPECT_EQ(session.helper({ u"scroll"_s, u"--app"_s, fixtureApp, u"--direction"_s, u"sideways"_s }).output,
        jsonError(u"scroll direction must be one of up/down/left/right."_s));
}

// The MCP server script as the agent's CLI runs it, with the application's entry as its helper: it
// reads the fixture's state with its window image, then double-clicks its button.
TEST_F(ComputerUseDesktop, ServerScript_ObservesAndClicksTheFixtureThroughTheHelper)
{
    const int button = elementIndex(u"push button Count"_s);
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QList<QByteArray> lines
        = session.serve({ { u"get_app_state"_s, { { u"app"_s, fixtureApp } } },
                            { u"click"_s,
                                { { u"app"_s, fixtureApp }, { u"element_index"_s, QString::number(button) },
                                    { u"click_count"_s, 2 } } } },
            QStringLiteral(CORVANE_ENTRY_PROBE), runtime.path());
    ASSERT_EQ(lines.size(), 2);

    const QJsonObject state = QJsonDocument::fromJson(lines.at(0)).object().value(u"result"_s).toObject();
    ASSERT_FALSE(state.contains(u"isError"_s)) << lines.at(0).left(2000).toStdString();
    const QJsonArray content = state.value(u"content"_s).toArray();
    ASSERT_EQ(content.size(), 3);
    EXPECT_TRUE(content.at(0).toObject().value(u"text"_s).toString().contains(u"push button Count"_s));
    const QJsonObject screenshot
        = QJsonDocument::fromJson(content.at(1).toObject().value(u"text"_s).toString().toUtf8())
              .object()
              .value(u"screenshot"_s)
              .toObject();
    const QJsonObject image = content.at(2).toObject();
    EXPECT_EQ(image.value(u"mimeType"_s), u"image/jpeg"_s);
    const QImage decoded
        = QImage::fromData(QByteArray::fromBase64(image.value(u"data"_s).toString().toLatin1()), "JPEG");
    EXPECT_EQ(decoded.size(), QSize(640, 480));
    EXPECT_EQ(QSize(screenshot.value(u"width"_s).toInt(), screenshot.value(u"height"_s).toInt()), decoded.size());
    // The image travelled inline; no picture is left in the private folder.
    const QDir folder(runtime.filePath(u"corvane-computer-use"_s));
    EXPECT_TRUE(folder.exists());
    EXPECT_EQ(QFileInfo(folder.path()).permissions() & 0x0777,
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // Only the drawn cursor's last position is kept there, for this user alone.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{ u"fake-cursor-state.json"_s });
    EXPECT_EQ(QFileInfo(folder.filePath(u"fake-cursor-state.json"_s)).permissions() & 0x0777,
        QFileDevice::ReadUser | QFileDevice::WriteUser);

    const QJsonObject clicked = QJsonDocument::fromJson(lines.at(1)).object().value(u"result"_s).toObject();
    EXPECT_TRUE(clicked.value(u"content"_s)
                    .toArray()
                    .at(0)
                    .toObject()
                    .value(u"text"_s)
                    .toString()
                    .startsWith(u"Clicked left using ax-index x2. Target: (200, 140)."_s))
        << lines.at(1).toStdString();
    ASSERT_TRUE(fixture->waitForEvent([](const QJsonObject &event) {
        return event.value(u"event"_s) == u"click"_s && event.value(u"count"_s).toInt() == 2;
    }));
    const QList<QJsonObject> events = fixture->events();
    EXPECT_EQ(std::ranges::count_if(events, event(u"click"_s)), 2) << "exactly two clicks";
}

// The drawn cursor: after a move it stands with its tip on the button, over the fixture's window,
// shaped to the arrow; a real click on that spot goes through it to the button.
TEST_F(ComputerUseDesktop, CursorOverlay_ShowsTheCursorAtItsTipAndLetsClicksThrough)
{
    // The left part of the Count button (120, 120)-(280, 160), away from its label.
    const QPoint tip(135, 140);
    const QRect around(tip - QPoint(30, 30), QSize(90, 90));
    const QImage before = session.screen(around);
    ASSERT_FALSE(before.isNull());

    QProcess overlay;
    overlay.setProcessEnvironment(session.environment());
    overlay.setProcessChannelMode(QProcess::ForwardedChannels);
    overlay.start(
        QStringLiteral(CORVANE_COMPUTER_USE_HELPER), { u"--corvane-computer-use-helper"_s, u"cursor-overlay"_s });
    ASSERT_TRUE(overlay.waitForStarted());
    overlay.write("not a command\n");
    const QJsonObject move{ { u"command"_s, u"move"_s }, { u"start_x"_s, 600 }, { u"start_y"_s, 500 },
        { u"end_x"_s, tip.x() }, { u"end_y"_s, tip.y() }, { u"duration"_s, 0.2 }, { u"pulse"_s, true },
        { u"post_delay"_s, 0 }, { u"size"_s, 34 }, { u"kind"_s, u"arrow"_s }, { u"target_pid"_s, fixture->pid() } };
    overlay.write(QJsonDocument(move).toJson(QJsonDocument::Compact) + '\n');

    // The arrow's body lies right of and below its tip, black on the light button.
    const auto darkBelowTheTip = [&](const QImage &image) {
        for (int y = 31; y < 44; ++y) {
            for (int x = 31; x < 36; ++x) {
                if (qGray(image.pixel(x, y)) < 40)
                    return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(darkBelowTheTip(before));
    QImage after;
    ASSERT_TRUE(waitUntil([&] {
        after = session.screen(around);
        return darkBelowTheTip(after) && after.pixel(30 + 40, 30 + 10) == before.pixel(30 + 40, 30 + 10);
    })) << "no cursor at the tip";
    // Only the cursor's shape covers the screen: left of and above the tip the button shows through.
    EXPECT_EQ(after.pixel(30 - 8, 30 - 8), before.pixel(30 - 8, 30 - 8));
    EXPECT_EQ(after.pixel(30 + 20, 30 - 12), before.pixel(30 + 20, 30 - 12));

    overlay.write(QJsonDocument(QJsonObject{ { u"command"_s, u"hide"_s } }).toJson(QJsonDocument::Compact) + '\n');
    EXPECT_TRUE(waitUntil([&] { return session.screen(around) == before; })) << "hidden, nothing is drawn";
    EXPECT_EQ(overlay.state(), QProcess::Running) << "a hidden cursor keeps reading";

    QJsonObject again = move;
    again.insert(u"duration"_s, 0);
    again.insert(u"pulse"_s, false);
    overlay.write(QJsonDocument(again).toJson(QJsonDocument::Compact) + '\n');
    ASSERT_TRUE(waitUntil([&] { return darkBelowTheTip(session.screen(around)); }));
    ASSERT_TRUE(session.clickWithPointer(tip));
    EXPECT_TRUE(fixture->waitForEvent(event(u"click"_s))) << "the click did not reach the button";

    // Without commands for its idle time the cursor hides by itself, and keeps reading.
    const QRect onPanel(panelCentre - QPoint(30, 30), QSize(90, 90));
    const auto allPanel = [&](const QImage &image) {
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                if (!near(image.pixel(x, y), panelColour))
                    return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(allPanel(session.screen(onPanel)));
    QJsonObject idle = again;
    idle.insert(u"end_x"_s, panelCentre.x());
    idle.insert(u"end_y"_s, panelCentre.y());
    idle.insert(u"start_x"_s, panelCentre.x());
    idle.insert(u"start_y"_s, panelCentre.y());
    idle.insert(u"idle_timeout"_s, 5);
    overlay.write(QJsonDocument(idle).toJson(QJsonDocument::Compact) + '\n');
    ASSERT_TRUE(waitUntil([&] { return darkBelowTheTip(session.screen(onPanel)); }));
    EXPECT_TRUE(waitUntil([&] { return allPanel(session.screen(onPanel)); }, 20s)) << "still shown after its idle time";

    overlay.closeWriteChannel();
    EXPECT_TRUE(overlay.waitForFinished(10'000)) << "the end of its input ends it";
    EXPECT_EQ(overlay.exitCode(), 0);
}

// The permission panel's reads and its Enable go through the server script and the helper: the
// private session's accessibility bus is off until the user's Enable. The diagnostics then read
// the fixture's tree and capture its window through the helper directly.
TEST_F(ComputerUseDesktop, PermissionPanelAndDiagnostics_WorkThroughTheRealHelper)
{
    // Children of this process (the script, the helper) belong to the test's desktop.
    const QProcessEnvironment desktop = session.environment();
    for (const char *name : { "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR" })
        qputenv(name, desktop.value(QString::fromLatin1(name)).toUtf8());
    const ComputerUseBridge::ServerLaunch launch{ u"python3"_s, { QStringLiteral(CORVANE_MCP_SCRIPT) }, std::nullopt,
        { { u"CORVANE_COMPUTER_USE_HELPER_EXE"_s, QStringLiteral(CORVANE_ENTRY_PROBE) } } };
    ComputerUsePermissionModel model(
        [launch](bool prompt) { return ComputerUseBridge::permissionStatus(launch, prompt); });
    QSignalSpy checked(&model, &ComputerUsePermissionModel::checked);
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return checked.size() == 1; }, 60s));
    EXPECT_FALSE(model.accessibilityGranted()) << "the private session starts with the bus off";
    EXPECT_TRUE(model.screenCaptureGranted());
    model.enableAccessibility();
    ASSERT_TRUE(waitUntil([&] { return checked.size() == 2; }, 60s));
    EXPECT_TRUE(model.accessibilityGranted());
    EXPECT_TRUE(model.allGranted());

    ComputerUseDiagnostics diagnostics(QStringLiteral(CORVANE_ENTRY_PROBE));
    QSignalSpy treeDone(&diagnostics, &ComputerUseDiagnostics::treeTestFinished);
    diagnostics.runTreeTest();
    ASSERT_TRUE(waitUntil([&] { return treeDone.size() == 1; }, 60s));
    // Without a target chosen, the one application running is read.
    const QString tree = diagnostics.treeTestReport();
    EXPECT_TRUE(tree.startsWith(u"Corvane can read computer_use_fixture: "_s)) << tree.left(400).toStdString();
    EXPECT_TRUE(tree.contains(u" items in its window \u201cComputer Use Fixture\u201d.\n\n"_s));
    EXPECT_TRUE(tree.contains(u" push button Count"_s));

    QSignalSpy captureDone(&diagnostics, &ComputerUseDiagnostics::captureTestFinished);
    diagnostics.runCaptureTest();
    ASSERT_TRUE(waitUntil([&] { return captureDone.size() == 1; }, 60s));
    EXPECT_EQ(diagnostics.captureImage().size(), QSize(640, 480))
        << diagnostics.captureTestReport().left(600).toStdString();
    EXPECT_TRUE(diagnostics.captureTestReport().contains(
        u" and capture its window \u201cComputer Use Fixture\u201d (640 \u00d7 480 pixels).\n\n"_s))
        << diagnostics.captureTestReport().left(400).toStdString();
}
