#include "fake_github.h"
#include "live_run_support.h"
#include "qt_test_printers.h"
#include "terminal_screen_probe.h"
#include "test_environment.h"
#include "ui/shell/main_shell_state.h"
#include "ui/terminal/terminal_palette.h"
#include "ui/terminal/terminal_screen_item.h"
#include "ui/terminal/terminal_session.h"
#include "window_driver.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_DropPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_NewChatPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TerminalPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_SkillsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_GitPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

namespace {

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

    // Opens the plus panel and chooses one of its rows, until what the row opens is there.
    void choosePlusPanelRow(const QString &row, const std::function<bool()> &opened)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (QQuickItem *plus = named(u"composerPlusButton"_s); plus && !named(row))
                click(plus);
            // The panel opens above the button once it has laid out its rows: click the row only
            // when it stands there and has stopped moving.
            QQuickItem *chosen = nullptr;
            QPointF lastCentre(-1, -1);
            const auto standsStill = [&] {
                chosen = named(row);
                QQuickItem *plus = named(u"composerPlusButton"_s);
                if (!chosen || !plus || chosen->width() <= 0 || chosen->opacity() < 0.99)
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
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return processGroupIsGone(group);
        });
    }

    TerminalScreenItem *terminalScreen() const
    {
        QQuickItem *dock = named(u"bottomTerminalDock"_s);
        return dock ? qobject_cast<TerminalScreenItem *>(dock->property("screen").value<QObject *>()) : nullptr;
    }

    // The shell is up, its prompt drawn, and the screen has the keyboard.
    bool terminalReady() const
    {
        TerminalScreenItem *screen = terminalScreen();
        return screen && screen->session() && screen->hasActiveFocus() && !screen->screenText().trimmed().isEmpty();
    }

    bool terminalHasLine(const QString &text) const
    {
        return terminalScreen() && terminalScreen()->screenText().split(u'\n').contains(text);
    }

    // Types a line into the shell. Other test windows on the display can take the keyboard, so the
    // window is activated first.
    void typeIntoTerminal(const QString &line)
    {
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(waitUntil([&] { return terminalReady(); }));
        for (const QChar c : line)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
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

// The plus panel's terminal row opens a login shell in the chat's project folder along the bottom
// of the chat: it runs commands, draws their colours, follows the window's width, and closing the
// dock ends the shell's process group.
TEST_F(WindowTools, TerminalFromThePlusPanel_RunsAShellInTheProjectFolder)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(named(u"bottomTerminalDock"_s));
    ASSERT_NO_FATAL_FAILURE(choosePlusPanelRow(u"plusPanelTerminalRow"_s, [&] { return terminalScreen(); }));
    ASSERT_TRUE(waitUntil([&] { return terminalReady(); }, 20s));
    EXPECT_TRUE(shellState()->isTerminalVisible());
    // The dock sits below the chat, which gives it the column's bottom.
    QQuickItem *dock = named(u"bottomTerminalDock"_s);
    QQuickItem *chat = named(u"chatDetailView"_s);
    EXPECT_LE(chat->mapToScene(QPointF(0, chat->height())).y(), dock->mapToScene(QPointF(0, 0)).y() + 0.5);
    EXPECT_DOUBLE_EQ(dock->property("panelHeight").toDouble(), 220);

    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"pwd"_s));
    ASSERT_TRUE(waitUntil([&] { return terminalHasLine(m_project); })) << terminalScreen()->screenText().toStdString();

    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"printf '\\e[31mred\\e[0m\\n'"_s));
    TerminalSession *session = terminalScreen()->session();
    const QRgb red = TerminalPalette::ansiColors()[1];
    ASSERT_TRUE(waitUntil([&] { return TerminalScreenProbe::charactersIn(*session, red) == 3; }))
        << terminalScreen()->screenText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return TerminalScreenProbe::redPixels(window->grabWindow()) > 10; }));
    shot(u"terminal-dock"_s);

    // A narrower window narrows the shell's terminal.
    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"echo cols=$(tput cols)"_s));
    ASSERT_TRUE(waitUntil([&] { return lastReported(u"cols"_s).has_value(); }));
    const int before = *lastReported(u"cols"_s);
    EXPECT_EQ(before, terminalScreen()->columns());
    window->resize(1180, 900);
    ASSERT_TRUE(waitUntil([&] { return terminalScreen()->columns() < before; }));
    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"clear; echo cols=$(tput cols)"_s));
    ASSERT_TRUE(waitUntil([&] { return lastReported(u"cols"_s) == terminalScreen()->columns(); }))
        << terminalScreen()->screenText().toStdString();
    EXPECT_LT(*lastReported(u"cols"_s), before);

    // A child of the shell belongs to its process group and ends with it.
    const pid_t shell = session->processId();
    ASSERT_GT(shell, 0);
    ASSERT_NO_FATAL_FAILURE(typeIntoTerminal(u"sleep 600 &"_s));
    QQuickItem *closeButton = named(u"terminalCloseButton"_s);
    ASSERT_TRUE(closeButton);
    click(closeButton);
    EXPECT_TRUE(waitUntil([&] { return !named(u"bottomTerminalDock"_s); }));
    EXPECT_FALSE(shellState()->isTerminalVisible());
    EXPECT_TRUE(groupEnds(shell));
}

// A terminal belongs to its chat context while it is on screen: away from the threads its dock and
// shell go, back there the same context's terminal shows again with a new shell, and another
// context shows none. The dock's height is the window's, shared by every dock.
TEST_F(WindowTools, TerminalBelongsToItsChatContext)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(choosePlusPanelRow(u"plusPanelTerminalRow"_s, [&] { return terminalScreen(); }));
    ASSERT_TRUE(waitUntil([&] { return terminalReady(); }, 20s));
    const pid_t first = terminalScreen()->session()->processId();
    MainShellState *state = shellState();
    state->setTerminalPanelHeight(300);
    EXPECT_DOUBLE_EQ(named(u"bottomTerminalDock"_s)->property("panelHeight").toDouble(), 300);

    state->selectSection(MainShellState::Section::Usage);
    EXPECT_TRUE(groupEnds(first));
    state->selectSection(MainShellState::Section::Threads);
    ASSERT_TRUE(waitUntil([&] { return terminalReady(); }, 20s));
    const pid_t second = terminalScreen()->session()->processId();
    EXPECT_NE(second, first);
    EXPECT_DOUBLE_EQ(named(u"bottomTerminalDock"_s)->property("panelHeight").toDouble(), 300);

    m_vm->sidebar()->startNewThread(m_project);
    EXPECT_TRUE(groupEnds(second));
    EXPECT_FALSE(named(u"bottomTerminalDock"_s));
    EXPECT_TRUE(state->isTerminalAvailable());
    EXPECT_FALSE(state->isTerminalVisible());
}

// The plus panel's skills row shows the skills library in place of the chat: the installed skills
// and the recommended ones of the catalogs; a recommended skill installs into both agents' folders
// once the user confirms.
TEST_F(WindowTools, SkillsFromThePlusPanel_ListAndInstallAfterConfirmation)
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

    ASSERT_NO_FATAL_FAILURE(start());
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

    // A frame lays the sheet out, so the places of its items are where the pointer finds them.
    window->grabWindow();
    QQuickItem *card = textItem(u"GH Fixer"_s, named(u"recommendedSection"_s));
    while (card && !card->property("itemId").isValid())
        card = card->parentItem();
    ASSERT_TRUE(card);
    click(card->findChild<QQuickItem *>(u"installButton"_s));
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = named(u"confirmInstallButton"_s)) && confirm->width() > 0; }));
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
}
