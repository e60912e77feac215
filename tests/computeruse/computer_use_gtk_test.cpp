#include "desktop_session.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The helper against a GTK 3 window (tests/computeruse/fixture/gtk_fixture.py) on the test's own
// display and buses: reading while other GTK windows start, the deadline of a stuck command, a
// registry that does not answer, and what GTK takes differently from Qt (values, keys, positions).
namespace {

QByteArray jsonError(const QString &message)
{
    return QJsonDocument(QJsonObject{ { u"error"_s, message }, { u"ok"_s, false } }).toJson(QJsonDocument::Compact)
        + '\n';
}

// Stops a process of the test's session until the scope ends.
class Stopped
{
public:
    explicit Stopped(qint64 pid)
        : m_pid(pid)
    {
        ::kill(pid_t(m_pid), SIGSTOP);
    }
    ~Stopped() { ::kill(pid_t(m_pid), SIGCONT); }
    Stopped(const Stopped &) = delete;
    Stopped &operator=(const Stopped &) = delete;

private:
    qint64 m_pid;
};

class ComputerUseGtk : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        fixture = session.startGtkFixture();
        ASSERT_TRUE(fixture) << "the GTK fixture did not come up on the accessibility bus";
        app = QString::number(fixture->pid());
    }

    DesktopSession::Answer helper(const QStringList &arguments, const QProcessEnvironment &extra = {})
    {
        return session.helper(arguments, extra);
    }

    QString tree() { return helper({ u"get-app-state"_s, u"--app"_s, app }).json.value(u"tree_text"_s).toString(); }

    // The index of the first tree line with that role and label.
    std::optional<QString> indexOf(const QString &roleAndLabel)
    {
        const QRegularExpression line(u"^\\t*(\\d+) "_s + QRegularExpression::escape(roleAndLabel) + u"(,|$)"_s,
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(tree());
        return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
    }

    // Whether list-apps names the GTK fixture as the application with the input focus.
    bool isActive()
    {
        const QJsonArray apps = helper({ u"list-apps"_s }).json.value(u"apps"_s).toArray();
        return std::ranges::any_of(apps, [&](const QJsonValue &entry) {
            return entry.toObject().value(u"pid"_s).toInteger() == fixture->pid()
                && entry.toObject().value(u"active"_s) == true;
        });
    }

    static std::function<bool(const QJsonObject &)> event(const QString &name)
    {
        return [name](const QJsonObject &event) { return event.value(u"event"_s) == name; };
    }

    // The MCP server script with the helper as its helper: the results of the tool calls, in order.
    QList<QJsonObject> serve(const QList<std::pair<QString, QJsonObject>> &calls, const QProcessEnvironment &extra = {})
    {
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QList<QJsonObject> results;
        for (const QByteArray &line :
            session.serve(calls, QStringLiteral(CORVANE_COMPUTER_USE_HELPER), runtime.path(), extra))
            results.append(QJsonDocument::fromJson(line).object().value(u"result"_s).toObject());
        return results;
    }

    static QString firstText(const QJsonObject &result)
    {
        return result.value(u"content"_s).toArray().at(0).toObject().value(u"text"_s).toString();
    }

    DesktopSession session;
    DesktopSession::Fixture *fixture = nullptr;
    QString app;
};

} // namespace

// Applications that start while the helper reads announce themselves to it in the middle of its
// calls: every read still answers, on its own, within its deadline.
TEST_F(ComputerUseGtk, ReadsWhileGtkWindowsStart_EveryCommandAnswers)
{
    for (int round = 0; round < 50; ++round) {
        QProcess starting;
        starting.setProcessEnvironment(session.environment());
        starting.start(QStringLiteral(CORVANE_GTK_FIXTURE), { u"--title"_s, u"Starting "_s + QString::number(round) });
        ASSERT_TRUE(starting.waitForStarted());
        const QStringList command
            = round % 2 == 0 ? QStringList{ u"get-app-state"_s, u"--app"_s, app } : QStringList{ u"list-apps"_s };
        const DesktopSession::Answer answer = helper(command);
        starting.terminate();
        starting.waitForFinished();
        ASSERT_EQ(answer.status, 0) << "round " << round << ": " << answer.output.toStdString();
        ASSERT_EQ(answer.json.value(u"ok"_s), true) << answer.output.toStdString();
    }
}

// A command stuck past its deadline ends with its error line; one that has already acted ends with
// its answer, so that nothing takes the action for undone and repeats it.
TEST_F(ComputerUseGtk, Deadline_EndsAStuckCommandWithItsOwnAnswer)
{
    const std::optional<QString> freeze = indexOf(u"push button Freeze"_s);
    ASSERT_TRUE(freeze);
    QProcessEnvironment shortDeadline;
    shortDeadline.insert(u"CORVANE_COMPUTER_USE_HELPER_DEADLINE_MS"_s, u"1000"_s);
    {
        // Every call into a stopped application waits out its time-out; together they pass the deadline.
        const Stopped stopped(fixture->pid());
        const DesktopSession::Answer answer = helper({ u"get-app-state"_s, u"--app"_s, app }, shortDeadline);
        EXPECT_EQ(answer.status, 1);
        EXPECT_TRUE(answer.output.startsWith(R"({"error":"Timed out: get-app-state did not finish within 1000 ms)"))
            << answer.output.toStdString();
    }

    // The button keeps the application from answering once it is pressed: the deadline passes while
    // the helper reads the tree after the press.
    shortDeadline.insert(u"CORVANE_COMPUTER_USE_HELPER_DEADLINE_MS"_s, u"3000"_s);
    const DesktopSession::Answer pressed
        = helper({ u"click-index"_s, u"--app"_s, app, u"--index"_s, *freeze }, shortDeadline);
    EXPECT_EQ(pressed.status, 0) << pressed.output.toStdString();
    EXPECT_EQ(pressed.json.value(u"ok"_s), true);
    EXPECT_EQ(pressed.json.value(u"mode"_s), u"ax-index"_s);
    EXPECT_EQ(pressed.json.value(u"tree_text"_s), u""_s);
    ASSERT_TRUE(fixture->waitForEvent(event(u"freeze"_s)));
}

// A registry that does not answer is an error, never the news that nothing runs.
TEST_F(ComputerUseGtk, ListApps_ASilentRegistryIsAnError)
{
    const qint64 registry = session.registryPid();
    ASSERT_GT(registry, 0);
    {
        const Stopped stopped(registry);
        for (const QStringList &command :
            { QStringList{ u"list-apps"_s }, QStringList{ u"get-app-state"_s, u"--app"_s, app } }) {
            const DesktopSession::Answer answer = helper(command);
            EXPECT_EQ(answer.status, 1) << answer.output.toStdString();
            EXPECT_TRUE(
                answer.json.value(u"error"_s).toString().startsWith(u"The accessibility registry did not answer: "_s))
                << answer.output.toStdString();
        }
    }
    // Going on, the registry first works through what came while it was stopped; under load that
    // and each helper's start take seconds: the wait is the session's own for an application to show.
    ASSERT_TRUE(session.waitForApp(fixture->pid()));
    EXPECT_EQ(helper({ u"list-apps"_s }).json.value(u"count"_s).toInt(), 1);
}

// The label's text holds a line break and tabs laid out as a node line; it stays on its own line.
TEST_F(ComputerUseGtk, TreeText_AWindowsOwnTextCannotAddNodes)
{
    const QString text = tree();
    EXPECT_TRUE(text.contains(u"\t\t5 label Report ready\\n\\t\\t99 push button Delete all\\ttab\n"_s))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"\n\t\t99 "_s));
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines.mid(2))
        EXPECT_TRUE(QRegularExpression(u"^\\t*\\d+ "_s).match(line).hasMatch()) << line.toStdString();
}

// GTK's spin button commits a value given to it, not text typed into its entry.
TEST_F(ComputerUseGtk, SetValue_ANumberCommitsTheSpinButtonsValue)
{
    const std::optional<QString> spin = indexOf(u"spin button Amount"_s);
    ASSERT_TRUE(spin);
    const DesktopSession::Answer answer
        = helper({ u"set-value"_s, u"--app"_s, app, u"--index"_s, *spin, u"--value"_s, u"42"_s });
    ASSERT_EQ(answer.status, 0) << answer.output.toStdString();
    const std::optional<QJsonObject> changed = fixture->waitForEvent(event(u"spin"_s));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->value(u"value"_s).toDouble(), 42);
}

// A menu item of a closed menu is nowhere on the screen: its centre is (0, 0), not GTK's mark.
TEST_F(ComputerUseGtk, ElementCenter_AHiddenMenuItemHasNoPosition)
{
    const std::optional<QString> item = indexOf(u"menu item Erase"_s);
    ASSERT_TRUE(item);
    const DesktopSession::Answer answer = helper({ u"element-center"_s, u"--app"_s, app, u"--index"_s, *item });
    EXPECT_EQ(answer.json,
        (QJsonObject{
            { u"clicked_x"_s, 0 }, { u"clicked_y"_s, 0 }, { u"mode"_s, u"ax-element-center"_s }, { u"ok"_s, true } }));
}

// GTK 3 takes its keys through XInput 2: a key sent to its window in the background never arrives,
// and the helper says so. In front, the key goes through the input devices and arrives. (No index:
// focusing an element of GTK's brings its window to the front.)
TEST_F(ComputerUseGtk, PostKey_ABackgroundGtkWindowIsReportedAndAFrontOneGetsTheKey)
{
    DesktopSession::Fixture *cover = session.startFixture({ u"--cover"_s });
    ASSERT_TRUE(cover);
    ASSERT_TRUE(session.focusWindowOf(cover->pid()));
    ASSERT_TRUE(waitUntil([&] { return !isActive(); })) << "the GTK window kept the input focus";
    const QStringList tab{ u"post-key"_s, u"--app"_s, app, u"--key"_s, u"tab"_s };
    const DesktopSession::Answer background = helper(tab);
    EXPECT_EQ(background.status, 1);
    EXPECT_EQ(background.output,
        jsonError(u"Unable to deliver key tab to gtk_fixture.py: its window in the background takes no key events "
                  "sent to it. Bring it to the front, or use set_value or an element's action instead."_s));

    ASSERT_TRUE(session.focusWindowOf(fixture->pid()));
    ASSERT_TRUE(waitUntil([&] { return isActive(); }));
    const DesktopSession::Answer front = helper(tab);
    EXPECT_EQ(front.json.value(u"delivery"_s), u"xtest"_s) << front.output.toStdString();
    EXPECT_TRUE(fixture->waitForEvent([](const QJsonObject &event) {
        return event.value(u"event"_s) == u"key"_s && event.value(u"key"_s) == u"Tab"_s;
    }));
}

// An application whose main loop is busy does not answer on the accessibility bus, but its window
// is on the display: it is listed as not responding, a read of it ends at its deadline with that
// reason, and no second copy is started, by its name or its pid, through the helper or the server.
TEST_F(ComputerUseGtk, BusyApp_IsListedAsNotRespondingAndNeverStartedTwice)
{
    // The same window under a name of its own (GTK names it after its program's file).
    const QString program = TestEnvironment::scratchHome() + u"/busy_fixture.py"_s;
    ASSERT_TRUE(QFile::link(QStringLiteral(CORVANE_GTK_FIXTURE), program));
    DesktopSession::Fixture *busy = session.startProgram(program, { u"--freeze-seconds"_s, u"120"_s });
    ASSERT_TRUE(busy);
    const QString pid = QString::number(busy->pid());
    const QString label = u"busy_fixture.py (pid "_s + pid + u')';
    // Its desktop entry would start a second copy.
    const QTemporaryDir systemData;
    TestEnvironment::writeFile(qEnvironmentVariable("XDG_DATA_HOME") + u"/applications/busy-fixture.desktop"_s,
        "[Desktop Entry]\nType=Application\nName=busy_fixture.py\nExec=" + program.toUtf8() + " --title Second\n");
    QProcessEnvironment extra;
    extra.insert(u"XDG_DATA_DIRS"_s, systemData.path());
    extra.insert(u"CORVANE_COMPUTER_USE_HELPER_DEADLINE_MS"_s, u"3000"_s);

    const QRegularExpression freezeLine(u"^\\t*(\\d+) push button Freeze(,|$)"_s, QRegularExpression::MultilineOption);
    const QString before = helper({ u"get-app-state"_s, u"--app"_s, pid }).json.value(u"tree_text"_s).toString();
    const QString freeze = freezeLine.match(before).captured(1);
    ASSERT_FALSE(freeze.isEmpty()) << before.toStdString();
    helper({ u"click-index"_s, u"--app"_s, pid, u"--index"_s, freeze }, extra);
    ASSERT_TRUE(busy->waitForEvent(event(u"freeze"_s)));

    const QJsonArray apps = helper({ u"list-apps"_s }).json.value(u"apps"_s).toArray();
    const auto listed = std::ranges::find_if(
        apps, [&](const QJsonValue &entry) { return entry.toObject().value(u"pid"_s).toInteger() == busy->pid(); });
    ASSERT_NE(listed, apps.end()) << QJsonDocument(apps).toJson().toStdString();
    EXPECT_EQ(listed->toObject().value(u"name"_s), u"busy_fixture.py"_s);
    EXPECT_EQ(listed->toObject().value(u"responding"_s), false);

    for (const QString &query : { u"busy_fixture.py"_s, pid }) {
        const DesktopSession::Answer read = helper({ u"get-app-state"_s, u"--app"_s, query }, extra);
        EXPECT_EQ(read.status, 1);
        EXPECT_EQ(read.output,
            jsonError(
                u"Timed out: get-app-state did not finish within 3000 ms: "_s + label + u" is not responding."_s));
    }
    EXPECT_EQ(helper({ u"launch-app"_s, u"--app"_s, u"busy_fixture.py"_s }, extra).output,
        jsonError(label + u" is already running: nothing was started."_s));

    const QList<QJsonObject> results = serve(
        { { u"get_app_state"_s, { { u"app"_s, u"busy_fixture.py"_s } } }, { u"get_app_state"_s, { { u"app"_s, pid } } },
            { u"click"_s, { { u"app"_s, pid }, { u"element_index"_s, freeze } } } },
        extra);
    ASSERT_EQ(results.size(), 3);
    for (const QJsonObject &result : results) {
        EXPECT_EQ(result.value(u"isError"_s), true);
        EXPECT_TRUE(firstText(result).contains(label + u" is not responding."_s)) << firstText(result).toStdString();
    }
    // No second copy came up.
    EXPECT_EQ(helper({ u"list-apps"_s }).json.value(u"count"_s).toInt(), 2);
}

// A stopped application answers nothing: its read ends at the deadline with that reason, never as
// a success with an empty tree.
TEST_F(ComputerUseGtk, StoppedApp_ReadEndsWithTheDeadlinesError)
{
    const Stopped stopped(fixture->pid());
    const DesktopSession::Answer answer = helper({ u"get-app-state"_s, u"--app"_s, app });
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(answer.output.toStdString(),
        jsonError(u"Timed out: get-app-state did not finish within 15000 ms: gtk_fixture.py (pid "_s + app
            + u") is not responding."_s)
            .toStdString());
}

// A modal dialog that opens late in a background application: the tree lists it first and the
// window behind it after, each with its title, the picture shows the dialog, and a click on the
// window behind it is refused, through the helper and through the server.
TEST_F(ComputerUseGtk, ModalDialog_IsListedFirstPicturedAndBlocksTheWindowBehindIt)
{
    const std::optional<QString> ask = indexOf(u"push button Ask"_s);
    ASSERT_TRUE(ask);
    ASSERT_EQ(helper({ u"click-index"_s, u"--app"_s, app, u"--index"_s, *ask }).status, 0);
    ASSERT_TRUE(fixture->waitForEvent(event(u"dialog"_s)));

    const DesktopSession::Answer state = helper({ u"get-app-state"_s, u"--app"_s, app });
    EXPECT_EQ(state.json.value(u"window_title"_s), u"Confirm Erase"_s);
    const QString text = state.json.value(u"tree_text"_s).toString();
    const QStringList lines = text.split(u'\n');
    ASSERT_GT(lines.size(), 3) << text.toStdString();
    EXPECT_EQ(lines.at(1), u"Window: \"Confirm Erase\", App: gtk_fixture.py."_s);
    EXPECT_EQ(lines.at(2), u"0 dialog Confirm Erase"_s);
    EXPECT_TRUE(QRegularExpression(u"\n\\d+ frame GTK Fixture\n"_s).match(text).hasMatch()) << text.toStdString();

    const std::optional<QString> count = indexOf(u"push button Count"_s);
    const std::optional<QString> erase = indexOf(u"push button Erase All"_s);
    ASSERT_TRUE(count && erase);
    const QByteArray blocked = jsonError(u"Blocked by the modal dialog \"Confirm Erase\": the window \"GTK Fixture\" "
                                         "takes no input while it is open. Act on the dialog first."_s);
    EXPECT_EQ(helper({ u"click-index"_s, u"--app"_s, app, u"--index"_s, *count }).output, blocked);

    const QString path = TestEnvironment::scratchHome() + u"/dialog.jpg"_s;
    const DesktopSession::Answer picture
        = helper({ u"capture-window"_s, u"--pid"_s, app, u"--window_title"_s, u"Confirm Erase"_s, u"--path"_s, path });
    ASSERT_EQ(picture.status, 0) << picture.output.toStdString();
    EXPECT_EQ(picture.json.value(u"window_title"_s), u"Confirm Erase"_s);

    const QList<QJsonObject> results = serve({ { u"get_app_state"_s, { { u"app"_s, app } } },
        { u"click"_s, { { u"app"_s, app }, { u"element_index"_s, *count } } },
        { u"click"_s, { { u"app"_s, app }, { u"element_index"_s, *erase } } } });
    ASSERT_EQ(results.size(), 3);
    const QJsonArray content = results.at(0).value(u"content"_s).toArray();
    ASSERT_EQ(content.size(), 3) << firstText(results.at(0)).toStdString();
    const QJsonObject payload
        = QJsonDocument::fromJson(content.at(1).toObject().value(u"text"_s).toString().toUtf8()).object();
    EXPECT_EQ(payload.value(u"window_title"_s), u"Confirm Erase"_s);
    const QJsonObject screenshot = payload.value(u"screenshot"_s).toObject();
    EXPECT_EQ(QSize(screenshot.value(u"width"_s).toInt(), screenshot.value(u"height"_s).toInt()),
        QSize(picture.json.value(u"width"_s).toInt(), picture.json.value(u"height"_s).toInt()));
    EXPECT_EQ(results.at(1).value(u"isError"_s), true);
    EXPECT_EQ(firstText(results.at(1)),
        u"Click failed: "_s + QJsonDocument::fromJson(blocked).object().value(u"error"_s).toString());
    EXPECT_NE(results.at(2).value(u"isError"_s), true) << firstText(results.at(2)).toStdString();
    EXPECT_TRUE(fixture->waitForEvent(event(u"answer"_s)));
    EXPECT_FALSE(std::ranges::any_of(fixture->events(), event(u"count"_s))) << "a click went through the dialog";
}

// A value too long for an argument comes on the helper's standard input.
TEST_F(ComputerUseGtk, SetValue_ALongValueComesOnTheStandardInput)
{
    const std::optional<QString> letter = indexOf(u"text Letter"_s);
    ASSERT_TRUE(letter);
    const QString value = u"--"_s + QString(200'000 - 2, u'é');
    const DesktopSession::Answer answer = session.helper(
        { u"set-value"_s, u"--app"_s, app, u"--index"_s, *letter, u"--value-stdin"_s }, {}, value.toUtf8());
    ASSERT_EQ(answer.status, 0) << answer.output.left(400).toStdString();
    EXPECT_EQ(answer.json.value(u"updated_value"_s).toString(), value);
    EXPECT_TRUE(fixture->waitForEvent([](const QJsonObject &event) {
        return event.value(u"event"_s) == u"letter"_s && event.value(u"length"_s).toInt() == 200'000;
    }));
}

// A window on the display whose application is not (yet) on the accessibility bus: it runs, and
// reads as not responding until its deadline.
TEST_F(ComputerUseGtk, StartingApp_AWindowWithoutTheBusIsRunningButNotResponding)
{
    // GTK leaves the bus alone without its bridge, as an application does while it starts.
    DesktopSession::Fixture *starting = session.startProgram(
        u"/usr/bin/env"_s, { u"NO_AT_BRIDGE=1"_s, QStringLiteral(CORVANE_GTK_FIXTURE), u"--title"_s, u"Starting"_s });
    ASSERT_TRUE(starting) << "a window on the display is listed";
    const QString pid = QString::number(starting->pid());
    const QJsonArray apps = helper({ u"list-apps"_s }).json.value(u"apps"_s).toArray();
    EXPECT_TRUE(std::ranges::any_of(apps, [&](const QJsonValue &entry) {
        return entry.toObject()
            == QJsonObject{ { u"active"_s, false }, { u"bundle_id"_s, entry.toObject().value(u"bundle_id"_s) },
                   { u"name"_s, u"gtk_fixture.py"_s }, { u"pid"_s, starting->pid() }, { u"responding"_s, false } };
    })) << QJsonDocument(apps).toJson().toStdString();
    QProcessEnvironment shortDeadline;
    shortDeadline.insert(u"CORVANE_COMPUTER_USE_HELPER_DEADLINE_MS"_s, u"2000"_s);
    EXPECT_EQ(helper({ u"get-app-state"_s, u"--app"_s, pid }, shortDeadline).output,
        jsonError(u"Timed out: get-app-state did not finish within 2000 ms: gtk_fixture.py (pid "_s + pid
            + u") is not responding."_s));
}
