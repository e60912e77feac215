// Every screen of the application's window, at the smallest size and the usual one, read through
// the window's accessibility tree as an assistive technology reads its extents: no two controls that
// are shown overlap, and no text of the conversation lies under the composer.

#include "accessibility_tree.h"
#include "app/window_qml_plugins.h"
#include "keyboard_walk.h"
#include "live_window.h"
#include "test_environment.h"
#include "ui/effects/window_keyboard_focus.h"
#include "viewmodel/assembly/window_parts.h"
#include "viewmodel/window/main_shell_state.h"
#include "wait_until.h"
#include "web_engine_test_support.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace KeyboardWalk;

namespace {

// The tree is published whether or not a screen reader asked for it, so the tests can read it, the
// page's own included (set before the application starts; the bridge would turn it off otherwise).
[[maybe_unused]] const bool accessibilityAlwaysOn = [] { return qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }();

class LayoutWalk : public LiveWindow, public testing::WithParamInterface<QSize>
{
protected:
    LayoutWalk()
        : LiveWindow(u"walk-"_s)
    { }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb"_L1 || !AccessibilityTree::accessibilityBusAvailable())
            GTEST_SKIP() << "needs an X display and a session bus with the accessibility bus (scripts/run-tests.sh)";
        QAccessible::setActive(true);
    }

    MainShellState *shellState() const { return object->findChild<MainShellState *>(u"mainShellState"_s); }

    QList<ShownNode> shownNodes() const { return KeyboardWalk::shownNodes(window); }

    // What is wrong with the screen on show: controls over each other, text under the composer.
    QStringList faults() const
    {
        const QList<ShownNode> nodes = shownNodes();
        QList<ShownNode> controls;
        for (const ShownNode &node : nodes) {
            if (isControl(node.node->role()))
                controls.append(node);
        }
        QStringList found;
        for (qsizetype first = 0; first < controls.size(); ++first) {
            for (qsizetype second = first + 1; second < controls.size(); ++second) {
                const ShownNode &a = controls[first];
                const ShownNode &b = controls[second];
                if (a.ancestors.contains(b.node) || b.ancestors.contains(a.node))
                    continue;
                const QRect over = a.shown & b.shown;
                if (over.width() > 2 && over.height() > 2)
                    found.append(u"overlap: "_s + a.describe() + u" with "_s + b.describe());
            }
        }
        if (QQuickItem *composer = named(u"composerColumn"_s)) {
            QAccessibleInterface *composerNode = QAccessible::queryAccessibleInterface(composer);
            const QRect under = globalFrame(composer);
            for (const ShownNode &node : nodes) {
                if (!isText(node.node->role()) || node.ancestors.contains(composerNode)
                    || node.node->text(QAccessible::Name).trimmed().isEmpty())
                    continue;
                const QRect over = node.shown & under;
                if (over.width() > 2 && over.height() > 2)
                    found.append(u"under the composer: "_s + node.describe());
            }
        }
        return found;
    }

    // The shown text node whose name holds `text`, if the tree has one.
    std::optional<ShownNode> shownText(const QString &text) const
    {
        for (const ShownNode &node : shownNodes()) {
            if (isText(node.node->role()) && node.node->text(QAccessible::Name).contains(text))
                return node;
        }
        return std::nullopt;
    }

    // The number of shown controls: a screen the tree did not reach would pass with none.
    qsizetype shownControls() const
    {
        const QList<ShownNode> nodes = shownNodes();
        return std::ranges::count_if(nodes, [](const ShownNode &node) { return isControl(node.node->role()); });
    }

    // The page on show stands at its end and has stopped moving (a page between two documents has
    // no root yet: not settled). After a send the page keeps the new turn near its top and lets the
    // answer grow below it; the reader then scrolls to the end, as this does when asked to. Once
    // there the page keeps the end in view as its view changes (a panel opens beside it, a
    // terminal docks below): no further scroll is asked for. The end is the content's: a held
    // reading position keeps 2 px of room below it.
    bool pageAtEnd(bool scrollThere = true) const
    {
        QQuickItem *page = transcriptPage();
        return page
            && WebEngineTest::evaluate(page,
                u"(() => { const root = document.documentElement; if (!root) return false;"
                " const end = root.scrollHeight - innerHeight;"
                " if (Math.abs(window.scrollY - end) > 2) { if (%1) window.scrollTo(0, end); return false; }"
                " return document.getAnimations().every((a) => a.playState === 'finished'"
                " || a.effect.getTiming().iterations === Infinity); })()"_s.arg(scrollThere ? u"true"_s : u"false"_s))
                   .toBool();
    }
};

// A long answer, streamed in pieces: the page is longer than the window at either size.
QString longAnswer()
{
    QStringList paragraphs;
    for (int index = 1; index <= 14; ++index)
        paragraphs.append(
            u"Paragraph %1: the tokenizer reads the stream and yields each token as it is found; a quoted "
            "part is one word, and a backslash escapes the next character."_s.arg(index));
    return u"## Steps\n\n"_s + paragraphs.join(u"\n\n"_s)
        + u"\n\n```python\nfor tok in stream:\n    yield climb(tok)\n```"
          u"\n\nThe last line of the answer."_s;
}

// Where `page` draws the box that `script` gives ("x,y,width,height" in the page), on the screen.
QRect drawnOnScreen(QQuickItem *page, const QString &script)
{
    const QStringList box = WebEngineTest::evaluate(page, script).toString().split(u',');
    if (box.size() != 4)
        return QRect();
    const QPointF topLeft = page->mapToGlobal(QPointF(box[0].toDouble(), box[1].toDouble()));
    const QPointF bottomRight
        = page->mapToGlobal(QPointF(box[0].toDouble() + box[2].toDouble(), box[1].toDouble() + box[3].toDouble()));
    return QRectF(topLeft, bottomRight).toAlignedRect();
}

// Two boxes within 2 px of each other.
bool near(const QRect &a, const QRect &b)
{
    return !a.isEmpty() && std::abs(a.left() - b.left()) <= 2 && std::abs(a.top() - b.top()) <= 2
        && std::abs(a.right() - b.right()) <= 2 && std::abs(a.bottom() - b.bottom()) <= 2;
}

} // namespace

// The screens in the order a user reaches them, each entered and left as the window's own controls
// do: a screen is looked at once it has settled.
TEST_P(LayoutWalk, NoControlOverlapsAnotherAndNoTextLiesUnderTheComposer)
{
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, longAnswer(), u"--chunk"_s, u"40"_s, u"--delay-ms"_s, u"5"_s }));
    window->resize(GetParam());
    ASSERT_TRUE(waitUntil([&] { return window->size() == GetParam(); }));
    MainShellState *state = shellState();
    ASSERT_TRUE(state);
    ShellChatsViewModel *chats = parts()->chats();

    struct Screen {
        const char *name;
        std::function<void()> enter;
        std::function<bool()> settled;
        std::function<void()> leave;
    };
    const auto section = [&](MainShellState::Section shown) { return [&, shown] { state->selectSection(shown); }; };
    const auto back = [&] { state->selectSection(MainShellState::Section::Threads); };
    const QList<Screen> screens{
        { "stage", [] {}, [&] { return named(u"newChatStage"_s) != nullptr; }, [] {} },
        { "conversation", [&] { typeIntoComposer(*m_vm, u"Explain the tokenizer"_s); },
            [&] {
                return m_vm->runsFeature().state().runs.isEmpty()
                    && pageText().contains(u"The last line of the answer."_s) && pageAtEnd();
            },
            [] {} },
        { "recent chats", [] {},
            [&] {
                return threadRow(u"Explain the tokenizer"_s) != nullptr
                    && centreWhenStill(u"dockedRecentChats"_s).has_value();
            },
            [] {} },
        { "terminal docked", [&] { state->toggleTerminal(); },
            [&] { return centreWhenStill(u"bottomTerminalDock"_s).has_value() && pageAtEnd(false); },
            [&] { state->closeTerminal(); } },
        { "changes", [&] { state->toggleDiffPanel(); },
            [&] { return centreWhenStill(u"diffPanelView"_s).has_value() && pageAtEnd(false); },
            [&] { state->toggleDiffPanel(); } },
        { "deck", [&] { chats->openDeck(); },
            [&] { return chats->isDeckOpen() && centreWhenStill(u"chatDeckOverview"_s).has_value(); },
            [&] { chats->closeDeck(); } },
        { "settings", section(MainShellState::Section::Settings),
            [&] { return centreWhenStill(u"settingsSection"_s).has_value(); }, back },
        { "dashboard", section(MainShellState::Section::Usage),
            [&] { return centreWhenStill(u"usageSection"_s).has_value(); }, back },
        { "skills", section(MainShellState::Section::Skills),
            [&] { return centreWhenStill(u"skillsSection"_s).has_value(); }, back },
    };
    for (const Screen &screen : screens) {
        screen.enter();
        ASSERT_TRUE(waitUntil(screen.settled, 120s)) << screen.name;
        if (std::string_view(screen.name).starts_with("conversation")) {
            // The tree reaches into the page: its last line is read, above the composer.
            std::optional<ShownNode> lastLine;
            ASSERT_TRUE(waitUntil(
                [&] {
                    // The engine builds the page's part of the tree once an assistive technology
                    // reads it over the desktop's bus, as this does.
                    AccessibilityTree::applicationNodes(QGuiApplication::applicationName(), 400);
                    return (lastLine = shownText(u"The last line of the answer."_s)).has_value();
                },
                60s));
            EXPECT_LE(lastLine->shown.bottom(), globalFrame(named(u"composerColumn"_s)).top());
        }
        QStringList seen;
        qsizetype controls = 0;
        // A screen that has just settled may still be laid out once more, and fill in what it
        // loads (the dashboard its usage, which a loaded machine is slow to read): it passes once
        // it shows its controls and no fault, and fails with the faults it kept showing.
        waitUntil(
            [&] {
                seen = faults();
                controls = shownControls();
                return seen.isEmpty() && controls >= 3;
            },
            30s);
        shot(QString::fromLatin1(screen.name).replace(u' ', u'-')
            + u"-%1x%2"_s.arg(GetParam().width()).arg(GetParam().height()));
        EXPECT_TRUE(seen.isEmpty()) << screen.name << ":\n" << seen.join(u'\n').toStdString();
        EXPECT_GE(controls, 3) << screen.name;
        screen.leave();
    }
}

// The page's nodes, read over the desktop's accessibility bus as a screen reader reads them, stand
// on the screen where the page draws them: the answer's last line and the run's pill, with the page
// scrolled to its end (a click where the tree puts the pill lands on the pill).
TEST_P(LayoutWalk, PageNodesStandWhereThePageDrawsThem)
{
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, longAnswer(), u"--chunk"_s, u"400"_s }));
    window->resize(GetParam());
    ASSERT_TRUE(waitUntil([&] { return window->size() == GetParam(); }));
    typeIntoComposer(*m_vm, u"Explain the tokenizer"_s);
    ASSERT_TRUE(waitUntil(
        [&] {
            return m_vm->runsFeature().state().runs.isEmpty() && pageText().contains(u"The last line of the answer."_s)
                && pageAtEnd();
        },
        120s));
    QQuickItem *page = transcriptPage();
    ASSERT_TRUE(page);
    // Where the page draws them, on the screen: the line's text, and the pill.
    const auto drawn = [&](const QString &script) { return drawnOnScreen(page, script); };
    const QString lastLine = uR"((() => {
        const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node = walk.nextNode(); node; node = walk.nextNode()) {
            if (!node.data.includes('The last line of the answer.')) continue;
            const range = document.createRange(); range.selectNodeContents(node);
            const r = range.getBoundingClientRect(); return [r.x, r.y, r.width, r.height].join(',');
        }
        return ''; })())"_s;
    const QString pill = uR"((() => {
        const pill = [...document.querySelectorAll('button, [role=button]')]
            .find((each) => each.innerText.includes('Worked for'));
        if (!pill) return '';
        const r = pill.getBoundingClientRect(); return [r.x, r.y, r.width, r.height].join(','); })())"_s;
    struct Target {
        const char *name;
        QStringList roles;
        QString named;
        QString script;
        QRect drawn;
        QRect reported;
    };
    QList<Target> targets{ { "last line", { u"label"_s, u"static"_s, u"text"_s }, u"The last line of the answer."_s,
                               lastLine },
        { "pill", { u"push button"_s }, u"Worked for"_s, pill } };
    // The engine builds the page's part of the tree once an assistive technology reads it.
    waitUntil(
        [&] {
            const QList<AccessibilityTree::Node> nodes
                = AccessibilityTree::applicationNodes(QGuiApplication::applicationName());
            bool all = true;
            for (Target &target : targets) {
                target.drawn = drawn(target.script);
                const auto node = std::ranges::find_if(nodes, [&](const AccessibilityTree::Node &each) {
                    return target.roles.contains(each.role) && each.name.contains(target.named);
                });
                target.reported = node == nodes.end() ? QRect() : node->extents;
                all = all && near(target.reported, target.drawn);
            }
            return all;
        },
        60s);
    shot(u"page-places-%1x%2"_s.arg(GetParam().width()).arg(GetParam().height()));
    // The view, and the item inside it that holds the keyboard for the page, are read by the page's
    // name where the view stands.
    page->forceActiveFocus(Qt::TabFocusReason);
    const QRect view = QRectF(page->mapToGlobal(QPointF(0, 0)), page->size()).toAlignedRect();
    qsizetype named = 0;
    waitUntil(
        [&] {
            const QList<AccessibilityTree::Node> nodes
                = AccessibilityTree::applicationNodes(QGuiApplication::applicationName());
            named = std::ranges::count_if(nodes, [&](const AccessibilityTree::Node &node) {
                return node.role == u"filler"_s && node.name == u"Conversation"_s && near(node.extents, view);
            });
            return named == 2;
        },
        30s);
    EXPECT_EQ(named, 2) << "the view and its focus holder, by the page's name, where the view stands";
    for (const Target &target : targets) {
        EXPECT_FALSE(target.drawn.isEmpty()) << target.name;
        EXPECT_TRUE(near(target.reported, target.drawn))
            << target.name << ": reported " << target.reported.x() << "," << target.reported.y() << " "
            << target.reported.width() << "x" << target.reported.height() << ", drawn " << target.drawn.x() << ","
            << target.drawn.y() << " " << target.drawn.width() << "x" << target.drawn.height();
    }
}

// The dashboard's terrain page tells assistive technology where it draws its title's text, as the
// transcript's page does.
TEST_P(LayoutWalk, TerrainPageNodesStandWhereThePageDrawsThem)
{
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, u"Done."_s }));
    window->resize(GetParam());
    ASSERT_TRUE(waitUntil([&] { return window->size() == GetParam(); }));
    shellState()->selectSection(MainShellState::Section::Usage);
    ASSERT_TRUE(waitUntil([&] { return named(u"tokenTerrainWebView"_s) != nullptr; }, 60s));
    QQuickItem *terrain = named(u"tokenTerrainWebView"_s);
    WindowKeyboardFocus::scrollIntoView(terrain);
    ASSERT_TRUE(WebEngineTest::waitFor(terrain, u"!!window.cvTerrain && cvTerrain.frames > 0"_s));
    const QString title
        = WebEngineTest::evaluate(terrain, u"document.getElementById('terrain-title').textContent"_s).toString();
    ASSERT_FALSE(title.isEmpty());
    QRect drawn;
    QRect reported;
    waitUntil(
        [&] {
            drawn = drawnOnScreen(terrain,
                u"(() => { const range = document.createRange();"
                " range.selectNodeContents(document.getElementById('terrain-title'));"
                " const r = range.getBoundingClientRect(); return [r.x, r.y, r.width, r.height].join(','); })()"_s);
            const QList<AccessibilityTree::Node> nodes
                = AccessibilityTree::applicationNodes(QGuiApplication::applicationName());
            const auto node = std::ranges::find_if(nodes,
                [&](const AccessibilityTree::Node &each) { return each.name == title && near(each.extents, drawn); });
            reported = node == nodes.end() ? QRect() : node->extents;
            return !reported.isEmpty();
        },
        60s);
    shot(u"terrain-places-%1x%2"_s.arg(GetParam().width()).arg(GetParam().height()));
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(near(reported, drawn)) << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x"
                                       << drawn.height() << ": no node named \"" << title.toStdString() << "\" there";
}

// Ctrl+. stops the run that the composer offers to stop, as its Stop button does: the real claude's
// answer, which the mock holds after its first words, ends as stopped, and the tree, which offered
// "Stop response" while it ran, says "Stopped" under the cut answer and offers Stop no longer.
TEST_F(LayoutWalk, CtrlPeriodStopsTheRunningAnswer)
{
    const QString never = TestEnvironment::scratchHome() + u"/never-released"_s;
    const QString answer = u"I looked at every change that was made to the notes and"_s;
    ASSERT_NO_FATAL_FAILURE(start(
        { u"--text"_s, answer, u"--chunk"_s, u"8"_s, u"--hold-file"_s, never, u"--hold-after-pieces"_s, u"3"_s }));
    typeIntoComposer(*m_vm, u"What changed in the notes?"_s);
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().contains(answer.left(24)); }, 120s));
    ASSERT_FALSE(m_vm->runsFeature().state().runs.isEmpty()) << "the mock holds the rest of the answer";
    const auto shownNode = [](const QList<AccessibilityTree::Node> &nodes, const QString &role, const QString &name) {
        return std::ranges::any_of(nodes, [&](const AccessibilityTree::Node &node) {
            return node.role == role && node.showing && (node.name == name || node.text == name);
        });
    };
    QList<AccessibilityTree::Node> nodes;
    ASSERT_TRUE(waitUntil(
        [&] {
            nodes = AccessibilityTree::applicationNodes(QGuiApplication::applicationName());
            return shownNode(nodes, u"push button"_s, u"Stop response"_s);
        },
        30s));

    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Period, 0, Qt::ControlModifier));
    ASSERT_TRUE(waitUntil([&] { return m_vm->runsFeature().state().runs.isEmpty(); }, 30s))
        << "the run goes on after Ctrl+.";
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil(
        [&] {
            nodes = AccessibilityTree::applicationNodes(QGuiApplication::applicationName());
            return shownNode(nodes, u"label"_s, u"Stopped"_s)
                && !shownNode(nodes, u"push button"_s, u"Stop response"_s);
        },
        30s))
        << visiblePageText().toStdString();
    shot(u"stopped-by-ctrl-period"_s);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutWalk, testing::Values(QSize(1120, 720), QSize(1440, 900)),
    [](const testing::TestParamInfo<QSize> &info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

namespace {

// The keyboard road of every screen, at both sizes: Tab goes round the screen's controls and
// reaches every one that the tree shows, each shown whole (scrolled into view where it lay off the
// screen) and drawn with the focus ring around it.
class TabWalk : public LayoutWalk
{
};

} // namespace

TEST_P(TabWalk, TabReachesEveryControlOfEveryScreenInReadingOrderWithARing)
{
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s,
        u"Done. The notes are in [the tokenizer guide](https://example.com/tokenizer) and [the parser guide](https://example.com/parser)."_s }));
    window->resize(GetParam());
    ASSERT_TRUE(waitUntil([&] { return window->size() == GetParam(); }));
    MainShellState *state = shellState();
    ASSERT_TRUE(state);
    const auto section = [&](MainShellState::Section shown) { return [&, shown] { state->selectSection(shown); }; };
    const auto back = [&] { state->selectSection(MainShellState::Section::Threads); };
    struct Screen {
        const char *name;
        std::function<void()> enter;
        const char *settledOn;
        std::function<void()> leave;
        // What else the screen waits for before it is walked.
        std::function<bool()> ready = [] { return true; };
    };
    // Where the keyboard is inside the page: its focused element, told apart from every other.
    const auto pageFocus = [](QQuickItem *item) {
        QQuickItem *view = item;
        while (view && !view->inherits("QQuickWebEngineView"))
            view = view->parentItem();
        if (!view)
            return QString();
        return u"page "_s
            + WebEngineTest::evaluate(view,
                u"(() => { const e = document.activeElement; if (!e) return 'none';"
                " return e.tagName + ' ' + [...document.querySelectorAll('*')].indexOf(e) + ' '"
                " + (e.getAttribute('aria-label') || e.textContent || '').trim().slice(0, 40); })()"_s)
                  .toString();
    };
    // The answer's thread is listed (its page drawn anew as the listed thread's), and the page shows
    // its links.
    const auto conversationShown = [&] {
        return m_vm->runsFeature().state().runs.isEmpty() && threadRow(u"Explain the tokenizer"_s) != nullptr
            && pageText().contains(u"the parser guide"_s)
            && WebEngineTest::evaluate(transcriptPage(), u"document.querySelectorAll('a[href]').length"_s).toInt() >= 2
            && pageAtEnd();
    };
    const QList<Screen> screens{
        { "stage", [] {}, "projectSelector", [] {} },
        { "deck", [&] { parts()->chats()->openDeck(); }, "deckNewChatButton", [&] { parts()->chats()->closeDeck(); } },
        { "changes", [&] { state->toggleDiffPanel(); }, "diffPanelView", [&] { state->toggleDiffPanel(); } },
        { "settings", section(MainShellState::Section::Settings), "settingsSection", back },
        { "dashboard", section(MainShellState::Section::Usage), "usageSection", back },
        // The recommended skills come last, once the catalog read and the fetch have answered.
        { "skills", section(MainShellState::Section::Skills), "recommendedSection", back },
        // A thread open with its answer's run card and links: Tab goes through the page's own
        // controls and on out of it, by Tab and by Shift+Tab.
        { "conversation", [&] { typeIntoComposer(*m_vm, u"Explain the tokenizer"_s); }, "transcriptLoader", [] {},
            conversationShown },
        { "conversation beside its changes", [&] { state->toggleDiffPanel(); }, "diffPanelView",
            [&] { state->toggleDiffPanel(); } },
    };
    for (const Screen &screen : screens) {
        screen.enter();
        // Settled: the screen's last part to enter stands still, fully shown.
        ASSERT_TRUE(waitUntil(
            [&] {
                const QString name = QString::fromLatin1(screen.settledOn);
                QQuickItem *item = named(name);
                return item && item->isVisible() && effectiveOpacity(item) > 0.99 && centreWhenStill(name).has_value()
                    && screen.ready();
            },
            120s))
            << screen.name;
        QStringList faults;
        Walker walker(window);
        walker.innerFocus = pageFocus;
        const QList<QQuickItem *> reached = walker.goRound(faults);
        const QStringList missing = walker.unreached(reached);
        shot(u"tab-"_s + QString::fromLatin1(screen.name)
            + u"-%1x%2"_s.arg(GetParam().width()).arg(GetParam().height()));
        EXPECT_GE(reached.size(), 3) << screen.name;
        EXPECT_TRUE(faults.isEmpty()) << screen.name << ":\n" << faults.join(u'\n').toStdString();
        EXPECT_TRUE(missing.isEmpty()) << screen.name << ", not reached by Tab:\n" << missing.join(u'\n').toStdString();
        if (std::string_view(screen.name).starts_with("conversation")) {
            // The page held the keyboard for its links and the run's pill, then let it go on to the
            // next control in reading order; Shift+Tab from there goes through the page the other way
            // and on to the control before it.
            const qsizetype page = std::ranges::find_if(reached, [](QQuickItem *item) {
                return item->parentItem()->inherits("QQuickWebEngineView");
            }) - reached.begin();
            QStringList names;
            for (QQuickItem *item : reached)
                names.append(Walker::describe(item));
            ASSERT_LT(page, reached.size()) << "Tab never reached the page: " << names.join(u", "_s).toStdString();
            EXPECT_GE(walker.pressesHeld.value(reached[page]), 3) << "the page's links and pill";
            QQuickItem *before = reached[(page + reached.size() - 1) % reached.size()];
            QQuickItem *after = reached[(page + 1) % reached.size()];
            const QList<QQuickItem *> order = WindowKeyboardFocus::tabOrder(window, transcriptPage());
            const qsizetype view = order.indexOf(transcriptPage());
            ASSERT_GE(view, 0);
            EXPECT_EQ(Walker::describe(after).toStdString(),
                Walker::describe(order[(view + 1) % order.size()]).toStdString());
            after->forceActiveFocus(Qt::TabFocusReason);
            QStringList backFaults;
            const QList<QQuickItem *> back = walker.goRound(backFaults, 40, true);
            EXPECT_FALSE(std::ranges::any_of(backFaults, [](const QString &fault) {
                return fault.contains(u"presses"_s);
            })) << backFaults.join(u'\n').toStdString();
            ASSERT_GE(back.size(), 2) << "Shift+Tab from " << Walker::describe(after).toStdString();
            EXPECT_EQ(back[0], reached[page]) << Walker::describe(back[0]).toStdString();
            EXPECT_GE(walker.pressesHeld.value(reached[page]), 3) << "the page's links and pill, by Shift+Tab";
            EXPECT_EQ(Walker::describe(back[1]).toStdString(), Walker::describe(before).toStdString())
                << "Shift+Tab out of the page";
        }
        if (screen.name == std::string_view("stage")) {
            // Read from the top: the notch pill, the workspace's toggle, the project, then the composer's
            // row from left to right.
            QStringList order;
            for (QQuickItem *item : reached) {
                if (!item->objectName().isEmpty())
                    order.append(item->objectName());
            }
            // The walk began where the focus was: read from the top.
            const qsizetype top = order.indexOf(u"notchPill"_s);
            if (top > 0)
                order = order.mid(top) + order.first(top);
            const QStringList expected{ u"notchPill"_s, u"projectSelector"_s, u"composerPlusButton"_s,
                u"composerTextArea"_s, u"composerModelSelectorFace"_s };
            qsizetype at = 0;
            for (const QString &name : order) {
                if (at < expected.size() && name == expected[at])
                    ++at;
            }
            EXPECT_EQ(at, expected.size()) << order.join(u", "_s).toStdString();
        }
        screen.leave();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TabWalk, testing::Values(QSize(1120, 720), QSize(1440, 900)), [](const testing::TestParamInfo<QSize> &info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });
