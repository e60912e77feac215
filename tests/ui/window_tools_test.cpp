#include "app/window_qml_plugins.h"
#include "app/window_sounds.h"
#include "fake_github.h"
#include "live_run_support.h"
#include "model/composer_text.h"
#include "platform/audio/audio_sink_output.h"
#include "platform/terminal/terminal_session.h"
#include "qt_test_printers.h"
#include "skills/installed_skill_library.h"
#include "terminal_screen_probe.h"
#include "test_environment.h"
#include "ui/terminal/terminal_palette.h"
#include "ui/terminal/terminal_screen_item.h"
#include "viewmodel/sound/engine/corvane_soundtrack.h"
#include "viewmodel/window/main_shell_state.h"
#include "window_driver.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

namespace {

// Each cue's stand-in buffer has a length of its own, so a schedule names its cue.
RenderedCue standInCue(CorvaneSoundCue cue, double rate)
{
    const auto frames = size_t(100 + int(cue));
    return { std::vector<float>(frames, 0.25f), std::vector<float>(frames, 0.25f), rate };
}

// The real audio output, with what is scheduled on it noted on the way. It reports itself running
// whatever the device says, so that every cue the window asks for goes on to the device.
class ObservedOutput final : public SoundOutput
{
public:
    bool ensureRunning() override
    {
        m_device.ensureRunning();
        return true;
    }
    void setMasterVolume(float volume) override { m_device.setMasterVolume(volume); }
    void setPlayerVolume(int player, float volume) override
    {
        m_volumes[size_t(player)] = volume;
        m_device.setPlayerVolume(player, volume);
    }
    void schedule(int player, Buffer buffer, bool looping) override
    {
        m_played.append(CorvaneSoundCue(buffer->frameCount() - 100));
        volumes.append(m_volumes[size_t(player)]);
        m_device.schedule(player, std::move(buffer), looping);
    }
    void stop(int player) override { m_device.stop(player); }
    void stopAll() override { m_device.stopAll(); }

    QList<CorvaneSoundCue> played() const { return m_played; }
    AudioSinkOutput &device() { return m_device; }
    QList<float> volumes; // each schedule's player volume

private:
    AudioSinkOutput m_device;
    QList<CorvaneSoundCue> m_played;
    std::array<float, playerCount> m_volumes{};
};

// A signed-in window composing a new chat in the project folder, whose sends run the real claude
// against the loopback mock; what the composer's plus panel opens is driven with mouse and key
// events.
class WindowTools : public LiveRunWindow, protected WindowDriver
{
protected:
    WindowTools()
        : WindowDriver(u"window-"_s)
    { }

    void TearDown() override
    {
        closeWindow();
        LiveRunWindow::TearDown();
    }

    void start(const MockServerOptions &options = { .arguments = { u"--text"_s, u"Done."_s } })
    {
        ASSERT_NO_FATAL_FAILURE(startWindowWith(options));
        ASSERT_NO_FATAL_FAILURE(open(*m_vm));
        ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));
    }

    // Opens the plus panel and chooses one of its rows, until what the row opens is there. The row is
    // clicked once the panel has settled above the button.
    void choosePlusPanelRow(const QString &row, const std::function<bool()> &opened)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            QQuickItem *plus = named(u"composerPlusButton"_s);
            ASSERT_TRUE(plus);
            if (!named(row))
                click(plus);
            // The panel opens above the button once it has laid out its rows: click the row only
            // when it stands there and has stopped moving.
            QQuickItem *chosen = nullptr;
            QPointF lastCentre(-1, -1);
            const auto standsStill = [&] {
                chosen = named(row);
                if (!chosen || chosen->width() <= 0 || chosen->opacity() < 0.99)
                    return false;
                const QPointF centre = chosen->mapToScene(QPointF(chosen->width() / 2, chosen->height() / 2));
                const bool still = centre == std::exchange(lastCentre, centre);
                return still && centre.y() < plus->mapToScene(QPointF(0, 0)).y();
            };
            if (!waitUntil(standsStill))
                continue;
            click(chosen);
            if (waitUntil(opened))
                return;
        }
        FAIL() << "the plus panel's row " << row.toStdString() << " did not open what it opens";
    }

    MainShellState *shellState() const
    {
        return qobject_cast<MainShellState *>(named(u"mainShell"_s)->property("shellState").value<QObject *>());
    }

    // Until the process group has ended; a dock the window dropped is deleted once the event loop
    // gets to it.
    static bool groupEnds(pid_t group)
    {
        return waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return processGroupIsGone(group);
            },
            shellDeadline);
    }

    TerminalScreenItem *terminalScreen() const
    {
        QQuickItem *dock = named(u"bottomTerminalDock"_s);
        return dock ? qobject_cast<TerminalScreenItem *>(dock->property("screen").value<QObject *>()) : nullptr;
    }

    // What the shell prints is waited for until the screen shows it; the deadline is only the bound
    // after which the test fails, generous for a loaded machine.
    static constexpr std::chrono::seconds shellDeadline{ 120 };
    template <typename Condition> static bool untilTheShellShows(Condition condition)
    {
        return waitUntil(condition, shellDeadline);
    }

    // The shell is up, its prompt drawn, and the screen has the keyboard.
    bool terminalReady() const
    {
        TerminalScreenItem *screen = terminalScreen();
        return screen && screen->session() && screen->hasActiveFocus() && !screen->screenText().trimmed().isEmpty();
    }

    // Until the terminal is ready: the window active, the screen holding the keyboard and the shell's
    // prompt shown.
    bool untilTerminalReady() const
    {
        return WindowActivation::activate(window) && untilTheShellShows([&] { return terminalReady(); });
    }

    bool terminalHasLine(const QString &text) const
    {
        return terminalScreen() && terminalScreen()->screenText().split(u'\n').contains(text);
    }

    // The last line of the screen that holds anything: the prompt with what is typed after it.
    QString lastScreenLine() const
    {
        const QStringList lines = terminalScreen()->screenText().split(u'\n');
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if (!line->trimmed().isEmpty())
                return line->trimmed();
        }
        return {};
    }

    // Types a line into the shell once its prompt shows, and enters it once the shell echoed it whole.
    void typeIntoTerminal(const QString &line)
    {
        ASSERT_TRUE(untilTerminalReady());
        for (const QChar c : line)
            QTest::keyClick(window, c.toLatin1());
        ASSERT_TRUE(waitUntil([&] { return lastScreenLine().endsWith(line); }, shellDeadline))
            << "the shell did not echo " << line.toStdString() << ":\n"
            << terminalScreen()->screenText().toStdString();
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !lastScreenLine().endsWith(line); }, shellDeadline))
            << terminalScreen()->screenText().toStdString();
    }

    // The value of the last "<name>=<number>" line on the terminal's screen.
    std::optional<int> lastReported(const QString &name) const
    {
        const QRegularExpression pattern(u"^"_s + name + u"=(\\d+)$"_s, QRegularExpression::MultilineOption);
        std::optional<int> value;
        for (auto match = pattern.globalMatch(terminalScreen()->screenText()); match.hasNext();)
            value = match.next().captured(1).toInt();
        return value;
    }

    // A text item under `from` that shows `text`.
    std::unique_ptr<CorvaneSoundtrack> soundtrack; // outlives the view model

    // Draws a frame, which lays out what is pending first: positions read afterwards are where
    // things are on screen (a list that has just grown moves its rows in the next layout pass).
    void settleLayouts() const { (void)window->grabWindow(); }

    QQuickItem *textItem(const QString &text, QQuickItem *from = nullptr) const
    {
        return findItem(
            [&](QQuickItem *item) {
                const QVariant shown = item->property("text");
                return shown.typeId() == QMetaType::QString && shown.toString().contains(text);
            },
            from);
    }
};

} // namespace

// The plus panel's skills row shows the skills library in place of the chat: the installed skills
// and the recommended ones of the catalogs; a recommended skill installs into both agents' folders
// once the user confirms, and the composer's skill picker offers it at once: a message sent with it
// carries the skill's instructions to the model.
TEST_F(WindowTools, SkillsFromThePlusPanel_InstallASkillAndSendWithIt)
{
    FakeGitHub github;
    github.addRepository(u"openai/skills"_s, QString(40, u'a'),
        { { u"skills/.curated/gh-fix-ci/SKILL.md"_s,
              { "---\ndescription: Fixes failing CI runs\n---\nSay FIX-CI-SKILL-MARKER when you begin." } },
            { u"skills/.curated/gh-fix-ci/agents/openai.yaml"_s,
                { "interface:\n  display_name: GH Fixer\n  short_description: Fixes failing CI runs\n" } } });
    github.addRepository(u"anthropics/skills"_s, QString(40, u'b'),
        { { u"skills/image-tools/SKILL.md"_s, { "---\ndescription: Edits images\n---\n" } } });
    github.storeAsSettings();
    TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.claude/skills/review/SKILL.md"_s,
        "---\ndescription: Reviews a change\n---\n# Review");

    // The process's skill library lists the skills of the home it was made in (first in this file,
    // so that one is this test's when the file's tests share a process).
    ASSERT_EQ(InstalledSkillLibrary::shared().roots(), SkillRoots::inHome())
        << "the skill library was made in another test's home: run this test in a process of its own";
    ASSERT_NO_FATAL_FAILURE(start({ .arguments = { u"--text"_s, u"Done."_s }, .keepRequestBodies = true }));
    ASSERT_NO_FATAL_FAILURE(choosePlusPanelRow(u"plusPanelSkillsRow"_s, [&] { return named(u"skillsLibraryView"_s); }));
    EXPECT_FALSE(named(u"threadWorkspace"_s));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *recommended = named(u"recommendedSection"_s);
        QQuickItem *installed = named(u"installedSection"_s);
        return recommended && installed && textItem(u"GH Fixer"_s, recommended)
            && textItem(u"Reviews a change"_s, installed);
    }));
    EXPECT_FALSE(named(u"loadErrorText"_s));
    shot(u"skills-library"_s);

    settleLayouts();
    // A frame lays the sheet out, so the places of its items are where the pointer finds them.
    window->grabWindow();
    QQuickItem *card = textItem(u"GH Fixer"_s, named(u"recommendedSection"_s));
    while (card && !card->property("itemId").isValid())
        card = card->parentItem();
    ASSERT_TRUE(card);
    click(card->findChild<QQuickItem *>(u"installButton"_s));
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = named(u"confirmInstallButton"_s)) && confirm->width() > 0; }));
    ASSERT_TRUE(textItem(u"Install GH Fixer?"_s, named(u"skillInstallConfirmation"_s)));
    settleLayouts();
    EXPECT_TRUE(textItem(u"SKILL.md"_s, named(u"pendingInstallFiles"_s)));
    EXPECT_FALSE(QFile::exists(TestEnvironment::scratchHome() + u"/.claude/skills/gh-fix-ci/SKILL.md"_s))
        << "nothing is written before the user confirms";
    shot(u"skills-install-confirmation"_s);
    click(confirm);

    ASSERT_TRUE(waitUntil([&] { return named(u"installStatusText"_s); }));
    EXPECT_EQ(named(u"installStatusText"_s)->property("text").toString(),
        u"Installed GH Fixer in ~/.codex/skills and ~/.claude/skills."_s);
    for (const QString &agent : { u".claude"_s, u".codex"_s }) {
        EXPECT_TRUE(QFile::exists(TestEnvironment::scratchHome() + u'/' + agent + u"/skills/gh-fix-ci/SKILL.md"_s))
            << agent.toStdString();
    }
    EXPECT_TRUE(waitUntil([&] { return textItem(u"GH Fixer"_s, named(u"installedSection"_s)); }));
    shot(u"skills-installed"_s);

    // Back in the chat (nothing on screen leads there from the library but a listed thread).
    shellState()->selectSection(MainShellState::Section::Threads);
    ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"/fix"_s, false));
    QQuickItem *suggestion = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        suggestion
            = findItem([](QQuickItem *item) { return item->property("displayName").toString() == u"GH Fixer"_s; });
        return suggestion && suggestion->width() > 0;
    }));
    shot(u"skills-composer-picker"_s);
    settleLayouts();
    click(suggestion);
    ASSERT_TRUE(
        waitUntil([&] { return m_vm->composerController().state().text.get().contains(ComposerText::skillToken); }));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u" check the build"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const QList<QJsonObject> requests = m_mock->requestBodies();
    EXPECT_TRUE(std::ranges::any_of(requests, [](const QJsonObject &body) {
        const QString text = QString::fromUtf8(QJsonDocument(body).toJson());
        return text.contains(u"FIX-CI-SKILL-MARKER"_s) && text.contains(u"check the build"_s);
    })) << "the request of the send holds the skill's instructions";
}

// The Usage row closes the panel and opens the usage section, whose page takes the place of the chat.
TEST_F(WindowTools, UsageFromThePlusPanelOpensTheUsageSection)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QQuickItem *composer = named(u"composer"_s);
    ASSERT_TRUE(composer);
    ASSERT_NO_FATAL_FAILURE(
        choosePlusPanelRow(u"plusPanelUsageRow"_s, [&] { return !composer->property("showsPlusPanel").toBool(); }));
    EXPECT_EQ(shellState()->selectedSection(), MainShellState::Section::Usage);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *usage = named(u"usageDashboard"_s);
        return usage && usage->isVisible();
    }));
}

// The plus panel's terminal row opens a login shell in the chat's project folder along the bottom
// of the chat: it runs commands, draws their colours, follows the window's width, and closing the
// dock ends the shell's process group.
TEST_F(WindowTools, TerminalFromThePlusPanel_RunsAShellInTheProjectFolder)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(named(u"bottomTerminalDock"_s));
    ASSERT_NO_FATAL_FAILURE(choosePlusPanelRow(u"plusPanelTerminalRow"_s, [&] { return terminalScreen(); }));
    ASSERT_TRUE(untilTerminalReady());
    EXPECT_TRUE(shellState()->isTerminalVisible());
    // The dock sits below the chat, which gives it the column's bottom.
    QQuickItem *dock = named(u"bottomTerminalDock"_s);
    QQuickItem *chat = named(u"chatDetailView"_s);
    EXPECT_LE(chat->mapToScene(QPointF(0, chat->height())).y(), dock->mapToScene(QPointF(0, 0)).y() + 0.5);
    EXPECT_DOUBLE_EQ(dock->property("panelHeight").toDouble(), 220);

    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"pwd"_s));
    ASSERT_TRUE(untilTheShellShows([&] { return terminalHasLine(m_project); }))
        << terminalScreen()->screenText().toStdString();

    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"printf '\\e[31mred\\e[0m\\n'"_s));
    TerminalSession *session = terminalScreen()->session();
    const QRgb red = TerminalPalette::ansiColors()[1];
    ASSERT_TRUE(untilTheShellShows([&] { return TerminalScreenProbe::charactersIn(*session, red) == 3; }))
        << terminalScreen()->screenText().toStdString();
    EXPECT_TRUE(untilTheShellShows([&] { return TerminalScreenProbe::redPixels(window->grabWindow()) > 10; }));
    shot(u"terminal-dock"_s);

    // A narrower window narrows the shell's terminal.
    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"echo cols=$(tput cols)"_s));
    ASSERT_TRUE(untilTheShellShows([&] { return lastReported(u"cols"_s).has_value(); }));
    const int before = *lastReported(u"cols"_s);
    EXPECT_EQ(before, terminalScreen()->columns());
    window->resize(1180, 900);
    ASSERT_TRUE(untilTheShellShows([&] { return terminalScreen()->columns() < before; }));
    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"clear; echo cols=$(tput cols)"_s));
    ASSERT_TRUE(untilTheShellShows([&] { return lastReported(u"cols"_s) == terminalScreen()->columns(); }))
        << terminalScreen()->screenText().toStdString();
    EXPECT_LT(*lastReported(u"cols"_s), before);

    // A child of the shell belongs to its process group and ends with it.
    const pid_t shell = session->processId();
    ASSERT_GT(shell, 0);
    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"sleep 600 &"_s));
    // The shell reports the job once it has started it.
    static const QRegularExpression jobLine(u"^\\[1\\] \\d+"_s, QRegularExpression::MultilineOption);
    ASSERT_TRUE(untilTheShellShows([&] { return jobLine.match(terminalScreen()->screenText()).hasMatch(); }))
        << terminalScreen()->screenText().toStdString();
    QQuickItem *closeButton = named(u"terminalCloseButton"_s);
    ASSERT_TRUE(closeButton);
    click(closeButton);
    EXPECT_TRUE(waitUntil([&] { return !named(u"bottomTerminalDock"_s); }));
    EXPECT_FALSE(shellState()->isTerminalVisible());
    EXPECT_TRUE(groupEnds(shell));
}

// A terminal belongs to its chat context and lives while it is open: away from the threads, or in
// another chat, its dock is hidden with its shell running and its screen kept, and back in its
// context the same shell shows again. Closing the dock ends the shell and gives the chat (with its
// composer) the column's bottom again; closing the window ends every shell it kept. The dock's
// height is the window's, shared by every dock.
TEST_F(WindowTools, TerminalBelongsToItsChatContext)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QQuickItem *column = named(u"chatColumn"_s);
    const auto bottomOf = [](QQuickItem *item) { return item->mapToScene(QPointF(0, item->height())).y(); };
    settleLayouts();
    const qreal composerBottom = bottomOf(named(u"composerTextArea"_s));
    EXPECT_DOUBLE_EQ(bottomOf(named(u"chatDetailView"_s)), bottomOf(column));

    ASSERT_NO_FATAL_FAILURE(choosePlusPanelRow(u"plusPanelTerminalRow"_s, [&] { return terminalScreen(); }));
    ASSERT_TRUE(untilTerminalReady());
    TerminalSession *session = terminalScreen()->session();
    const pid_t first = session->processId();
    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"echo kept-$((6*7))"_s));
    ASSERT_TRUE(untilTheShellShows([&] { return terminalHasLine(u"kept-42"_s); }));
    MainShellState *state = shellState();
    state->setTerminalPanelHeight(300);
    EXPECT_DOUBLE_EQ(named(u"bottomTerminalDock"_s)->property("panelHeight").toDouble(), 300);

    // The skills library in place of the chat: the dock is hidden, its shell runs on.
    state->selectSection(MainShellState::Section::Skills);
    EXPECT_FALSE(named(u"bottomTerminalDock"_s));
    EXPECT_FALSE(processGroupIsGone(first));
    state->selectSection(MainShellState::Section::Threads);
    ASSERT_TRUE(untilTerminalReady());
    EXPECT_EQ(terminalScreen()->session(), session);
    EXPECT_EQ(session->processId(), first);
    EXPECT_TRUE(terminalHasLine(u"kept-42"_s));
    EXPECT_DOUBLE_EQ(named(u"bottomTerminalDock"_s)->property("panelHeight").toDouble(), 300);

    // Closed, the shell ends and the chat and its composer take the column's bottom again.
    click(named(u"terminalCloseButton"_s));
    EXPECT_TRUE(waitUntil([&] { return !named(u"bottomTerminalDock"_s); }));
    EXPECT_TRUE(groupEnds(first));
    settleLayouts();
    EXPECT_DOUBLE_EQ(bottomOf(named(u"chatDetailView"_s)), bottomOf(column));
    EXPECT_DOUBLE_EQ(bottomOf(named(u"composerTextArea"_s)), composerBottom);

    // Another chat shows no terminal, and the first chat's shell runs on until the window closes.
    ASSERT_NO_FATAL_FAILURE(choosePlusPanelRow(u"plusPanelTerminalRow"_s, [&] { return terminalScreen(); }));
    ASSERT_TRUE(untilTerminalReady());
    const pid_t second = terminalScreen()->session()->processId();
    m_vm->sidebar()->startNewThread(m_project);
    EXPECT_TRUE(waitUntil([&] { return !named(u"bottomTerminalDock"_s); }));
    EXPECT_TRUE(state->isTerminalAvailable());
    EXPECT_FALSE(state->isTerminalVisible());
    EXPECT_FALSE(processGroupIsGone(second));
    closeWindow();
    EXPECT_TRUE(groupEnds(second));
}

// The conversation's sounds reach the sound engine, whose output has no audio device here: the
// first send's hand-off plays the charge (the send cue with reduced motion), an answer chimes, a
// later send plays the send cue; nothing sounds and nothing waits for the device.
TEST_F(WindowTools, ConversationSoundsPlayWithoutAnAudioDevice)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString home = TestEnvironment::scratchHome();
    qputenv("PULSE_SERVER", "unix:" + home.toUtf8() + "/no-such-server");
    qputenv("PULSE_CLIENTCONFIG", TestEnvironment::writeFile(home + u"/client.conf"_s, "autospawn = no\n").toUtf8());
    auto observed = std::make_unique<ObservedOutput>();
    ObservedOutput *output = observed.get();
    soundtrack = std::make_unique<CorvaneSoundtrack>(m_vm->clock(), std::move(observed), &standInCue);
    soundtrack->prepareBuffers();
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::all_of(
            allCases<CorvaneSoundCue>(), [&](CorvaneSoundCue cue) { return soundtrack->hasBuffer(cue); });
    }));
    WindowSounds::connect(*m_vm, *soundtrack);

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Say it"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return output->played().contains(CorvaneSoundCue::responseComplete); }));
    const QList<CorvaneSoundCue> first = output->played();
    EXPECT_TRUE(first.first() == CorvaneSoundCue::seismicCharge || first.first() == CorvaneSoundCue::messageSend);

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Say it again"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const qsizetype send = output->played().indexOf(CorvaneSoundCue::messageSend, first.size());
    ASSERT_GE(send, 0) << "the second send plays the send cue";
    EXPECT_FLOAT_EQ(output->volumes.at(send), 0.32f);
    EXPECT_EQ(output->device().mixedFrames(), 0);
}
