// The changes panel and the run changes card in the application's window at the sizes people use,
// read as an assistive technology reads them (the desktop's accessibility tree): the actions of a
// long changed line and the card's undo stand where the user can click them, and what an action
// came to is said in full where the user acted.

#include "accessibility_tree.h"
#include "edited_repository_window.h"
#include "git_view_driver.h"
#include "main_window_loader.h"
#include "qml_test_loader.h"
#include "viewmodel/git/git_panel_view_model.h"
#include "viewmodel/newchat/new_chat_handoff.h"
#include "wait_until.h"
#include "web_engine_test_support.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Published whether or not a screen reader asked for it, so the tests can read it (set before the
// application starts).
[[maybe_unused]] const bool accessibilityAlwaysOn = [] { return qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }();

using Node = AccessibilityTree::Node;

class ChangesInReach : public EditedRepositoryWindow, public testing::WithParamInterface<QSize>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb"_L1 || !AccessibilityTree::accessibilityBusAvailable())
            GTEST_SKIP() << "needs an X display and a session bus with the accessibility bus (scripts/run-tests.sh)";
        ASSERT_NO_FATAL_FAILURE(startInRepository());
    }
    void TearDown() override
    {
        object.reset();
        EditedRepositoryWindow::TearDown();
    }

    void openWindow()
    {
        object = createMainWindow(loader, *m_vm);
        ASSERT_TRUE(object);
        window = qobject_cast<QQuickWindow *>(object.get());
        ASSERT_TRUE(window);
        window->resize(GetParam());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        drive = std::make_unique<GitViewDriver>(*window);
        ASSERT_TRUE(waitUntil([&] { return window->size() == GetParam(); }));
    }

    // The window's nodes, read anew.
    QList<Node> nodes() const { return AccessibilityTree::applicationNodes(QGuiApplication::applicationName()); }
    static std::optional<Node> find(const QList<Node> &nodes, const QString &role, const QString &name)
    {
        for (const Node &node : nodes) {
            if (node.role == role && node.name == name && !node.extents.isEmpty())
                return node;
        }
        return std::nullopt;
    }
    static std::string listed(const QList<Node> &nodes)
    {
        QStringList lines;
        for (const Node &node : nodes) {
            if (!node.name.isEmpty())
                lines.append(u"%1 \"%2\" %3,%4 %5x%6"_s.arg(node.role, node.name.left(60))
                                 .arg(node.extents.x())
                                 .arg(node.extents.y())
                                 .arg(node.extents.width())
                                 .arg(node.extents.height()));
        }
        return lines.join(u'\n').toStdString();
    }
    // The window on the screen, as the tree has it.
    QRect windowExtents(const QList<Node> &nodes) const
    {
        for (const Node &node : nodes) {
            if ((node.role == u"frame"_s || node.role == u"window"_s) && !node.extents.isEmpty())
                return node.extents;
        }
        return {};
    }
    QPoint inWindow(const QRect &onScreen) const { return window->mapFromGlobal(onScreen.center()); }

    // Saves a picture of the window into the folder CORVANE_SCREENSHOT_DIR names, if any.
    void shot(const QString &name) const
    {
        if (const QByteArray folder = qgetenv("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
            window->grabWindow().save(u"%1/%2-%3x%4.png"_s.arg(QString::fromLocal8Bit(folder), name)
                                          .arg(GetParam().width())
                                          .arg(GetParam().height()));
    }

    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    QQuickWindow *window = nullptr;
    std::unique_ptr<GitViewDriver> drive;
};

const QString longLine = u"int total = "_s + QStringList(40, u"first_value + second_value"_s).join(u" + "_s) + u";"_s;

} // namespace

// The panel by keyboard: Tab reaches its reload, each file's row and the bulk actions, and Space
// on a file's row opens it as a click does.
TEST_P(ChangesInReach, TabReachesTheFilesAndActionsOfThePanel)
{
    ASSERT_NO_FATAL_FAILURE(write(u"notes.txt"_s, "alpha\ngamma\n"));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    GitPanelViewModel *git = m_vm->git()->panel();
    ASSERT_TRUE(waitUntil([&] { return drive->click(u"diffPanelToggle"_s); }));
    // Settled: the refresh's spinner has given its place back to the reload.
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem *reload = drive->item(u"reloadDiffsButton"_s);
            return drive->item(u"fileHeader"_s) && !git->state().diffFiles.isEmpty() && reload && reload->isVisible();
        },
        30s));
    QStringList reached;
    for (int press = 0; press < 80; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        const QString name = focused ? focused->objectName() : QString();
        if (!name.isEmpty() && reached.contains(name))
            break;
        reached.append(name);
    }
    for (const QString &name : { u"reloadDiffsButton"_s, u"fileHeader"_s, u"revertAllButton"_s, u"stageAllButton"_s })
        EXPECT_TRUE(reached.contains(name)) << name.toStdString() << " in " << reached.join(u", "_s).toStdString();
    // Back to the file's row, and Space on it.
    for (int press = 0; press < 80 && window->activeFocusItem()->objectName() != u"fileHeader"_s; ++press)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(window->activeFocusItem()->objectName(), u"fileHeader"_s);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return drive->textItem(u"gamma"_s) != nullptr; })) << "Space opened the file";
    shot(u"changes-by-keyboard"_s);
}

// A changed line far longer than the panel: hovered, its revert and stage buttons stand inside the
// panel, at its visible right edge; pressed where the tree says, revert reverts. A revert that no
// longer applies says why, in full, in the panel.
TEST_P(ChangesInReach, TheActionsOfALongChangedLineStandInsideThePanel)
{
    ASSERT_NO_FATAL_FAILURE(write(u"notes.txt"_s, (u"alpha\n"_s + longLine + u"\n"_s).toUtf8()));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    GitPanelViewModel *git = m_vm->git()->panel();
    ASSERT_TRUE(waitUntil([&] { return drive->click(u"diffPanelToggle"_s); }));
    ASSERT_TRUE(waitUntil([&] { return drive->item(u"diffPanelView"_s) && !git->state().diffFiles.isEmpty(); }, 30s));
    ASSERT_NO_FATAL_FAILURE(drive->openFile(u"notes.txt"_s));

    // The pointer over the start of the long line, as a person reaches it.
    const auto hover = [&] {
        if (QQuickItem *text = drive->textItem(longLine))
            drive->pointAt(text->mapToScene(QPointF(12, text->height() / 2)).toPoint());
    };
    QList<Node> seen;
    std::optional<Node> panel;
    std::optional<Node> revert;
    std::optional<Node> stage;
    ASSERT_TRUE(waitUntil(
        [&] {
            hover();
            seen = nodes();
            panel = find(seen, u"panel"_s, u"Changes"_s);
            revert = find(seen, u"push button"_s, u"Revert change"_s);
            stage = find(seen, u"push button"_s, u"Stage change"_s);
            return panel && revert && stage;
        },
        60s))
        << listed(seen);
    shot(u"changes-long-line-hovered"_s);
    const QRect shownWindow = windowExtents(seen);
    for (const Node &button : { *revert, *stage }) {
        EXPECT_TRUE(panel->extents.contains(button.extents))
            << button.name.toStdString() << " at " << button.extents.x() << "-" << button.extents.right()
            << " outside the panel's " << panel->extents.x() << "-" << panel->extents.right();
        EXPECT_TRUE(shownWindow.contains(button.extents)) << button.name.toStdString();
    }

    // The file changes behind the panel's back: the block no longer applies, and the panel says why.
    ASSERT_NO_FATAL_FAILURE(write(u"notes.txt"_s, "alpha\nsomething else\n"));
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(revert->extents));
    std::optional<Node> notice;
    ASSERT_TRUE(waitUntil(
        [&] {
            seen = nodes();
            for (const Node &node : std::as_const(seen)) {
                if (node.name.contains(u"patch does not apply"_s))
                    notice = node;
            }
            return notice.has_value();
        },
        60s))
        << listed(seen);
    EXPECT_EQ(notice->name, git->actionNotice()) << "the whole of git's reason";
    EXPECT_TRUE(git->actionNotice().startsWith(u"error: patch failed: notes.txt"_s))
        << git->actionNotice().toStdString();
    EXPECT_TRUE(panel->extents.contains(notice->extents)) << "shown in the panel, wrapped to its width";
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\nsomething else\n") << "nothing reverted";
    shot(u"changes-action-refused"_s);

    // With the panel read again, the revert goes through.
    ASSERT_NO_FATAL_FAILURE(write(u"notes.txt"_s, (u"alpha\n"_s + longLine + u"\n"_s).toUtf8()));
    git->refreshGitState();
    ASSERT_TRUE(waitUntil(
        [&] {
            hover();
            seen = nodes();
            revert = find(seen, u"push button"_s, u"Revert change"_s);
            return revert && git->state().diffLinesByFile.contains(u"notes.txt"_s);
        },
        60s))
        << listed(seen);
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(revert->extents));
    ASSERT_TRUE(waitUntil([&] { return read(u"notes.txt"_s) == "alpha\nbeta\n"; }, 30s)) << read(u"notes.txt"_s).data();
    EXPECT_TRUE(waitUntil([&] { return git->actionNotice() == u"Reverted change"_s; }));
}

// The card of a run's changes opens from its pill where the whole of it can be clicked: below the
// window's bar and above the composer. An undo that no longer applies says why in the card, in
// full; one that applies undoes the run.
TEST_P(ChangesInReach, TheRunChangesCardOpensInReachAndSaysWhatItsUndoDid)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // A prompt of many lines: its bubble puts the run's pill some 420 px down the window, where a
    // card above it would reach up under the bar.
    QStringList prompt{ u"Rewrite the notes, keeping"_s };
    for (int line = 1; line <= 8; ++line)
        prompt.append(u"- point %1 as it is"_s.arg(line));
    const std::optional<AgentRunRecord> run = runTheEdit(prompt.join(u'\n'));
    ASSERT_TRUE(run);
    auto *handoff = window->findChild<NewChatHandoff *>(u"newChatHandoff"_s);
    ASSERT_TRUE(handoff);
    ASSERT_TRUE(waitUntil(
        [&] {
            return !m_vm->conversation()->selectedThreadID().isEmpty()
                && !m_vm->conversation()->isSelectedThreadLoading() && !handoff->isNewChatBridgeVisible()
                && !handoff->isFirstMessageEjectionExclusive();
        },
        60s));

    // The page's "2 files changed" pill, clicked where the page draws it.
    const auto pillPoint = [&]() -> std::optional<QPoint> {
        QQuickItem *view = drive->item(u"webTranscriptView"_s);
        QQuickItem *page = view ? qvariant_cast<QQuickItem *>(view->property("webView")) : nullptr;
        if (!page)
            return std::nullopt;
        const QVariant rect = WebEngineTest::evaluate(page,
            u"(function () { const pill = document.querySelector('[data-cv-changes=\"1\"]');"
            " if (!pill) return ''; const r = pill.getBoundingClientRect();"
            " return (r.left + r.width / 2) + ',' + (r.top + r.height / 2); })()"_s);
        const QStringList centre = rect.toString().split(u',');
        if (centre.size() != 2)
            return std::nullopt;
        return page->mapToScene(QPointF(centre[0].toDouble(), centre[1].toDouble())).toPoint();
    };
    QList<Node> seen;
    std::optional<Node> card;
    std::optional<Node> undo;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!drive->item(u"changesCard"_s)) {
                if (const auto pill = pillPoint())
                    QTest::mouseClick(window, Qt::LeftButton, {}, *pill);
                return false;
            }
            seen = nodes();
            card = find(seen, u"dialog"_s, u"2 files changed"_s);
            undo = find(seen, u"push button"_s, u"Undo"_s);
            return card && undo;
        },
        60s))
        << listed(seen);
    shot(u"run-changes-card"_s);
    const std::optional<QPoint> pill = pillPoint();
    ASSERT_TRUE(pill);
    EXPECT_GT(pill->y(), 300) << "the pill stands well down the window";
    EXPECT_GT(card->extents.top(), window->mapToGlobal(*pill).y()) << "below its pill, where there is room";

    // Wholly in the window, under nothing: not the bar and its pill, not the composer.
    const QRect shownWindow = windowExtents(seen);
    EXPECT_TRUE(shownWindow.contains(card->extents));
    for (const QString &name : { u"notchPill"_s, u"composerColumn"_s, u"diffPanelToggle"_s }) {
        QQuickItem *item = drive->item(name);
        ASSERT_TRUE(item) << name.toStdString();
        const QRect over
            = item->mapRectToScene(item->boundingRect()).toAlignedRect().translated(window->mapToGlobal(QPoint(0, 0)));
        EXPECT_FALSE(over.intersects(card->extents)) << "the card lies under " << name.toStdString();
    }

    // Both files changed again since the run: the undo refuses, and the card says why in full.
    ASSERT_NO_FATAL_FAILURE(write(u"notes.txt"_s, "alpha\ndelta\n"));
    ASSERT_NO_FATAL_FAILURE(write(u"new.txt"_s, "changed\n"));
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(undo->extents));
    const QString refusal
        = u"Undo failed: new.txt, notes.txt changed after the run, so the run's change no longer applies; nothing "
          "was changed."_s;
    std::optional<Node> notice;
    ASSERT_TRUE(waitUntil(
        [&] {
            seen = nodes();
            notice = find(seen, u"alert message"_s, refusal);
            card = find(seen, u"dialog"_s, u"2 files changed"_s);
            return notice && card;
        },
        60s))
        << listed(seen);
    EXPECT_TRUE(card->extents.contains(notice->extents)) << "wrapped inside the card";
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\ndelta\n");
    shot(u"run-changes-undo-refused"_s);

    // Put back as the run left them, the undo goes through and the card says so.
    ASSERT_NO_FATAL_FAILURE(write(u"notes.txt"_s, "alpha\ngamma\n"));
    ASSERT_NO_FATAL_FAILURE(write(u"new.txt"_s, "fresh\n"));
    ASSERT_TRUE(waitUntil(
        [&] {
            seen = nodes();
            undo = find(seen, u"push button"_s, u"Undo"_s);
            if (undo)
                QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(undo->extents));
            return find(nodes(), u"alert message"_s, u"Changes undone. Redo available."_s).has_value();
        },
        60s))
        << listed(seen);
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\nbeta\n");
    EXPECT_FALSE(QFile::exists(m_project + u"/new.txt"_s));
}

INSTANTIATE_TEST_SUITE_P(Window, ChangesInReach, testing::Values(QSize(1120, 720), QSize(1440, 900), QSize(1920, 1080)),
    [](const testing::TestParamInfo<QSize> &info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });
