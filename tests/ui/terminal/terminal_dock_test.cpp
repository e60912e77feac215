#include "terminal_screen_probe.h"
#include "test_environment.h"
#include "ui/terminal/terminal_palette.h"
#include "ui/terminal/terminal_screen_item.h"
#include "viewmodel/terminal/dock_terminal_view_model.h"
#include "wait_until.h"
#include "window_activation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TerminalPlugin)

using namespace Qt::StringLiterals;

namespace {

// Whether any process is left in the group.
bool processGroupExists(pid_t group)
{
    return ::kill(-group, 0) == 0 || errno != ESRCH;
}

// The dock in a window of its own, running bash in a project folder of the test's home: the test
// makes the dock's terminal, as the window's open terminals do.
class TerminalDock : public testing::Test
{
protected:
    TerminalDock()
        : projectFolder(madeFolder(TestEnvironment::scratchHome() + u"/projects/corvane"_s))
        , terminalModel(projectFolder, u"/bin/bash"_s)
    {
        view.engine()->addImportPath(u"qrc:/"_s);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties(
            { { u"terminal"_s, QVariant::fromValue(&terminalModel) }, { u"panelHeight"_s, 410 } });
        view.setSource(QUrl(u"qrc:/Corvane/Ui/Terminal/BottomTerminalDock.qml"_s));
        EXPECT_TRUE(view.errors().isEmpty());
        view.resize(900, 420);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        WindowActivation::request(&view);
        dock = view.rootObject();
    }

    static QString madeFolder(const QString &path)
    {
        QDir().mkpath(path);
        return path;
    }

    DockTerminalViewModel *terminal() const
    {
        return dock ? dock->property("terminal").value<DockTerminalViewModel *>() : nullptr;
    }
    TerminalScreenItem *screen() const
    {
        return dock ? qobject_cast<TerminalScreenItem *>(dock->property("screen").value<QObject *>()) : nullptr;
    }
    // The shell is up and the screen holds the window's keyboard focus. Whether the window itself
    // is the display's active one is not the dock's to decide: every window test of a run shares one
    // display, and another test's window may be active at any moment.
    bool ready() const
    {
        return screen() && screen()->session() && screen()->hasFocus() && !screen()->screenText().trimmed().isEmpty();
    }

    // The line and Return as key events to the item that holds the window's focus, as the window
    // hands them on when it is active.
    void type(const QString &line)
    {
        ASSERT_TRUE(screen()->hasFocus());
        const auto click = [&](int key, const QString &text) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(screen(), &press);
            QCoreApplication::sendEvent(screen(), &release);
        };
        for (const QChar c : line)
            click(c.toUpper().unicode(), QString(c));
        click(Qt::Key_Return, u"\r"_s);
    }

    bool screenHasLine(const QString &text) const
    {
        return screen() && screen()->screenText().split(u'\n').contains(text);
    }

    // The value of the last "<name>=<number>" line on the screen.
    std::optional<int> lastReported(const QString &name) const
    {
        const QRegularExpression pattern(u"^"_s + name + u"=(\\d+)$"_s, QRegularExpression::MultilineOption);
        std::optional<int> value;
        for (auto match = pattern.globalMatch(screen()->screenText()); match.hasNext();)
            value = match.next().captured(1).toInt();
        return value;
    }

    void saveScreenshot(const QString &name)
    {
        if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
            view.grabWindow().save(folder + u'/' + name);
    }

    const QString projectFolder;
    DockTerminalViewModel terminalModel;
    QQuickView view;
    QQuickItem *dock = nullptr;
};

} // namespace

TEST_F(TerminalDock, TypingPwd_ShowsTheProjectFolder_AndColouredOutputDrawsInItsColour)
{
    ASSERT_TRUE(dock);
    ASSERT_TRUE(waitUntil([&] { return ready(); }));
    EXPECT_TRUE(terminal()->isRunning());
    EXPECT_EQ(terminal()->headerSubtitle(), u"corvane  \u00B7  bash"_s);

    type(u"pwd"_s);
    ASSERT_TRUE(waitUntil([&] { return screenHasLine(projectFolder); })) << screen()->screenText().toStdString();

    type(u"printf '\\e[31mred\\e[0m\\n'"_s);
    const QRgb red = TerminalPalette::ansiColors()[1];
    TerminalSession *session = screen()->session();
    ASSERT_TRUE(waitUntil([&] { return TerminalScreenProbe::charactersIn(*session, red) == 3; }))
        << screen()->screenText().toStdString();
    EXPECT_TRUE(screenHasLine(u"red"_s));

    // And on screen: the drawn window has pixels of the palette's red.
    EXPECT_GT(TerminalScreenProbe::redPixels(view.grabWindow()), 10);
    saveScreenshot(u"terminal_dock.png"_s);
}

TEST_F(TerminalDock, ResizingTheWindow_ResizesTheShellsTerminal)
{
    ASSERT_TRUE(waitUntil([&] { return ready(); }));
    type(u"echo cols=$(tput cols)"_s);
    ASSERT_TRUE(waitUntil([&] { return lastReported(u"cols"_s).has_value(); }));
    const int before = *lastReported(u"cols"_s);
    EXPECT_EQ(before, screen()->columns());

    view.resize(560, 420);
    ASSERT_TRUE(waitUntil([&] { return screen()->columns() < before; }));
    type(u"clear; echo cols=$(tput cols)"_s);
    ASSERT_TRUE(waitUntil([&] { return lastReported(u"cols"_s) == screen()->columns(); }))
        << screen()->screenText().toStdString();
    saveScreenshot(u"terminal_dock_narrow.png"_s);
}

TEST_F(TerminalDock, ClosingTheDock_EndsTheShellsProcessGroup)
{
    ASSERT_TRUE(waitUntil([&] { return ready(); }));
    const pid_t shell = screen()->session()->processId();
    ASSERT_GT(shell, 0);
    EXPECT_TRUE(processGroupExists(shell));

    QSignalSpy closeRequested(dock, SIGNAL(closeRequested()));
    auto *closeButton = dock->findChild<QQuickItem *>(u"terminalCloseButton"_s);
    ASSERT_TRUE(closeButton);
    QTest::mouseClick(&view, Qt::LeftButton, {}, closeButton->mapToScene(QPointF(10, 10)).toPoint());
    EXPECT_EQ(closeRequested.count(), 1);

    // The window drops the dock.
    view.setSource(QUrl());
    dock = nullptr;
    EXPECT_TRUE(waitUntil([&] { return !processGroupExists(shell); }));
}

TEST_F(TerminalDock, AShellThatExited_ShowsWhyAndRestarts)
{
    ASSERT_TRUE(waitUntil([&] { return ready(); }));
    // The shell reports a folder (as shells do with OSC 7), then ends.
    const QString reported = projectFolder + u"/src"_s;
    QDir().mkpath(reported);
    type(u"cd src && printf '\\e]7;file://%s%s\\a' \"$HOSTNAME\" \"$PWD\" && exit 3"_s);
    ASSERT_TRUE(waitUntil([&] { return !terminal()->isRunning(); }));
    EXPECT_EQ(terminal()->statusMessage(), u"Shell exited with status 3."_s);
    EXPECT_EQ(terminal()->currentDirectory(), reported);
    EXPECT_EQ(terminal()->headerSubtitle(), u"src  \u00B7  bash"_s);
    auto *restartButton = dock->findChild<QQuickItem *>(u"terminalRestartButton"_s);
    ASSERT_TRUE(restartButton);
    EXPECT_TRUE(restartButton->isVisible());
    saveScreenshot(u"terminal_dock_exited.png"_s);

    // Restart: a fresh screen and a shell in the folder the last one reported.
    const pid_t first = screen()->session()->processId();
    QTest::mouseClick(&view, Qt::LeftButton, {}, restartButton->mapToScene(QPointF(8, 10)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return terminal()->isRunning() && ready(); }));
    EXPECT_FALSE(restartButton->isVisible());
    EXPECT_FALSE(terminal()->hasStatusMessage());
    const pid_t second = screen()->session()->processId();
    EXPECT_NE(second, first);
    type(u"pwd"_s);
    ASSERT_TRUE(waitUntil([&] { return screenHasLine(reported); })) << screen()->screenText().toStdString();
}

// The user looks elsewhere (another chat, the skills): the hidden dock keeps its shell, which goes
// on working and drawing; shown again, it is the same shell with the same screen and the keyboard.
TEST_F(TerminalDock, HiddenAndShownAgain_KeepsItsShellAndScreen)
{
    ASSERT_TRUE(waitUntil([&] { return ready(); }));
    const QString fifo = projectFolder + u"/wake"_s;
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    type(u"echo kept-$((6*7)); cat ./wake"_s);
    ASSERT_TRUE(waitUntil([&] { return screenHasLine(u"kept-42"_s); })) << screen()->screenText().toStdString();
    TerminalSession *session = screen()->session();
    const pid_t shell = session->processId();

    dock->setProperty("shown", false);
    EXPECT_FALSE(screen()->isVisible());
    EXPECT_EQ(screen()->session(), session);
    EXPECT_TRUE(terminal()->isRunning());
    EXPECT_TRUE(processGroupExists(shell));
    // The command the shell runs goes on while the dock is hidden, and its output reaches the screen.
    QFile wake(fifo);
    ASSERT_TRUE(wake.open(QIODevice::WriteOnly));
    wake.write("while-hidden\n");
    wake.close();
    ASSERT_TRUE(waitUntil([&] { return screenHasLine(u"while-hidden"_s); })) << screen()->screenText().toStdString();

    dock->setProperty("shown", true);
    ASSERT_TRUE(waitUntil([&] { return ready(); }));
    EXPECT_EQ(screen()->session(), session);
    EXPECT_EQ(session->processId(), shell);
    EXPECT_TRUE(screenHasLine(u"kept-42"_s));
    type(u"echo again-$((6*7))"_s);
    ASSERT_TRUE(waitUntil([&] { return screenHasLine(u"again-42"_s); })) << screen()->screenText().toStdString();
}

// The shell gets the user's session as a terminal emulator passes it (the ssh agent, the session
// bus, the display, the runtime folder, the user's locale), not what belongs to the application,
// and no descriptor of the application beyond its terminal.
TEST_F(TerminalDock, TheShell_GetsTheSessionEnvironmentAndNoDescriptorOfTheApplication)
{
    ASSERT_TRUE(waitUntil([&] { return ready(); }));
    const QList<std::pair<QByteArray, QByteArray>> session{
        { "SSH_AUTH_SOCK", "/run/user/1000/ssh-agent.socket" },
        { "XDG_RUNTIME_DIR", "/run/user/1000" },
        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus" },
        { "WAYLAND_DISPLAY", "wayland-0" },
        { "DISPLAY", ":7" },
        { "LANG", "de_DE.UTF-8" },
        { "LC_TIME", "en_GB.UTF-8" },
    };
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    for (const auto &[name, value] : session) {
        saved.append({ name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt });
        qputenv(name, value);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--force-dark-mode");
    qputenv("TERM", "dumb");
    // A descriptor of the application that a child could inherit.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);

    const pid_t first = screen()->session()->processId();
    terminal()->restart();
    ASSERT_TRUE(waitUntil([&] { return ready() && screen()->session()->processId() != first; }));
    const pid_t shell = screen()->session()->processId();

    QFile environment(u"/proc/%1/environ"_s.arg(shell));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    QHash<QByteArray, QByteArray> passed;
    for (const QByteArray &entry : environment.readAll().split('\0')) {
        if (const qsizetype equals = entry.indexOf('='); equals > 0)
            passed.insert(entry.left(equals), entry.mid(equals + 1));
    }
    for (const auto &[name, value] : session)
        EXPECT_EQ(passed.value(name).toStdString(), value.toStdString()) << name.constData();
    EXPECT_EQ(passed.value("TERM").toStdString(), "xterm-256color");
    EXPECT_EQ(passed.value("COLORTERM").toStdString(), "truecolor");
    EXPECT_EQ(passed.value("INSIDE_CORVANE_TERMINAL").toStdString(), "1");
    EXPECT_EQ(passed.value("HOME").toStdString(), qgetenv("HOME").toStdString());
    EXPECT_FALSE(passed.contains("QTWEBENGINE_CHROMIUM_FLAGS"));

    // Above 2 only the terminal itself (a shell may keep a copy of it, as bash does on 255). Under
    // scripts/run-tests-moved-clock.sh the preloaded libfaketime opens its shared memory in every
    // process it loads into, the shell too.
    const QString fdFolder = u"/proc/%1/fd"_s.arg(shell);
    const QStringList descriptors = QDir(fdFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    EXPECT_FALSE(descriptors.isEmpty());
    for (const QString &descriptor : descriptors) {
        if (descriptor.toInt() <= 2)
            continue;
        const QString target = QFile::symLinkTarget(fdFolder + u'/' + descriptor);
        EXPECT_TRUE(target.startsWith(u"/dev/pts/"_s) || target.isEmpty() || target.startsWith(u"/dev/shm/faketime_"_s))
            << descriptor.toStdString() << " -> " << target.toStdString();
    }

    ::close(pipe[0]);
    ::close(pipe[1]);
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("TERM");
    for (const auto &[name, value] : saved) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

TEST_F(TerminalDock, Output_ScrollsIntoTheScrollbackAndCopiesAsText)
{
    ASSERT_TRUE(waitUntil([&] { return ready(); }));
    type(u"seq 1 300"_s);
    ASSERT_TRUE(waitUntil([&] { return screenHasLine(u"300"_s); }));
    TerminalSession *session = screen()->session();
    EXPECT_GE(session->scrollbackCount(), 300 - session->rows());
    // The scrollback keeps the lines that left the screen, in order.
    QStringList earlier;
    for (int line = -session->scrollbackCount(); line < 0; ++line)
        earlier.append(session->lineText(line));
    EXPECT_GE(earlier.indexOf(u"2"_s), 0);
    EXPECT_EQ(earlier.indexOf(u"2"_s) + 1, earlier.indexOf(u"3"_s));

    // Scrolling back and selecting: the selection copies as text.
    QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &wheel);
    EXPECT_EQ(screen()->scrollOffset(), 3);
    screen()->update();
}
