#include "desktop_session.h"
#include "wait_until.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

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
        EXPECT_EQ(answer.output, jsonError(u"Timed out: get-app-state did not finish within 1000 ms"_s));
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
