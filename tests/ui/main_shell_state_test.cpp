#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "ui/shell/relative_age.h"
#include "viewmodel/window/main_shell_state.h"
#include "viewmodel/window/shell_geometry.h"
#include "virtual_clock.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ShellGeometry, SidebarGripStoresWholePointsWithin340To500)
{
    struct Case {
        double start;
        double translation;
        double stored;
    };
    for (const Case &c : { Case{ 400, 10.4, 410 }, Case{ 400, 10.5, 411 }, Case{ 400, -80, 340 }, Case{ 400, 300, 500 },
             Case{ 340, -1, 340 } })
        EXPECT_DOUBLE_EQ(ShellGeometry::chatSidebarDragWidth(c.start, c.translation), c.stored)
            << c.start << " + " << c.translation;
    EXPECT_DOUBLE_EQ(ShellGeometry::dockedSidebarWidth(250), 340);
    EXPECT_DOUBLE_EQ(ShellGeometry::dockedSidebarWidth(900), 500);
}

TEST(ShellGeometry, DiffGripKeeps320To980)
{
    EXPECT_DOUBLE_EQ(ShellGeometry::diffPanelDragWidth(520, -1000), 980);
    EXPECT_DOUBLE_EQ(ShellGeometry::diffPanelDragWidth(520, 1000), 320);
    EXPECT_DOUBLE_EQ(ShellGeometry::diffPanelDragWidth(520, -10.25), 530.25);
}

TEST(ShellGeometry, TerminalKeyAndUpdateHelp)
{
    EXPECT_EQ(ShellGeometry::terminalContextKey(true, u"T1"_s, u"C1"_s), u"thread:T1"_s);
    EXPECT_EQ(ShellGeometry::terminalContextKey(true, QString(), u"C1"_s), u"draft:C1"_s);
    EXPECT_EQ(ShellGeometry::terminalContextKey(true, QString(), QString()), QString());
    EXPECT_EQ(ShellGeometry::terminalContextKey(false, u"T1"_s, QString()), QString());
    EXPECT_EQ(ShellGeometry::updateButtonHelp(QString()), u"Install update"_s);
    EXPECT_EQ(ShellGeometry::updateButtonHelp(u"2.1"_s), u"Install update 2.1"_s);
}

TEST(MainShellState, StoredSidebarWidthIsClampedAndSharedByEveryWindow)
{
    VirtualClock clock;
    MainShellState first(clock);
    MainShellState second(clock);
    EXPECT_DOUBLE_EQ(first.dockedSidebarWidth(), 400);
    // Undocked, the notch bar holds the list and the content keeps the whole width.
    EXPECT_FALSE(first.showsDockedSidebar());
    EXPECT_DOUBLE_EQ(first.dockedSidebarInset(), 0);
    UserDefaults::setValue(Preferences::chatSidebarDocked.key, true);
    EXPECT_TRUE(first.showsDockedSidebar());
    UserDefaults::setValue(Preferences::chatSidebarWidth.key, 250);
    EXPECT_DOUBLE_EQ(first.dockedSidebarWidth(), 340);
    EXPECT_DOUBLE_EQ(first.dockedSidebarInset(), 350);
    UserDefaults::setValue(Preferences::chatSidebarWidth.key, 900);
    EXPECT_DOUBLE_EQ(first.dockedSidebarInset(), 510);

    // A drag starts from the clamped width and is seen by the other window at each step.
    QSignalSpy secondChanged(&second, &MainShellState::sidebarChanged);
    first.dragChatSidebarResizer(-20);
    EXPECT_TRUE(first.isChatSidebarDragging());
    EXPECT_DOUBLE_EQ(second.dockedSidebarWidth(), 480);
    EXPECT_GE(secondChanged.count(), 1);
    first.dragChatSidebarResizer(-1000);
    EXPECT_DOUBLE_EQ(UserDefaults::value(Preferences::chatSidebarWidth.key)->toDouble(), 340);
    first.endChatSidebarResizerDrag();
    EXPECT_FALSE(first.isChatSidebarDragging());
    first.dragChatSidebarResizer(10.5);
    EXPECT_DOUBLE_EQ(first.dockedSidebarWidth(), 351);
}

TEST(MainShellState, SectionsTerminalsAndDiffPanel)
{
    VirtualClock clock;
    MainShellState state(clock);
    QSignalSpy gitRefreshes(&state, &MainShellState::gitRefreshRequested);
    QSignalSpy reviewClears(&state, &MainShellState::runDiffReviewContextClearRequested);

    state.toggleSettings();
    EXPECT_EQ(state.selectedSection(), MainShellState::Section::Settings);
    state.toggleSettings();
    EXPECT_EQ(state.selectedSection(), MainShellState::Section::Threads);

    // A terminal belongs to its chat context: A's stays open while B shows none.
    state.setSelectedThreadID(u"A"_s);
    state.toggleTerminal();
    EXPECT_TRUE(state.isTerminalVisible());
    state.setSelectedThreadID(u"B"_s);
    EXPECT_FALSE(state.isTerminalVisible());
    state.setSelectedThreadID(u"A"_s);
    EXPECT_TRUE(state.isTerminalVisible());
    state.selectSection(MainShellState::Section::Usage);
    EXPECT_FALSE(state.isTerminalAvailable());
    state.toggleTerminal(); // nothing outside the threads section
    state.selectSection(MainShellState::Section::Threads);
    EXPECT_TRUE(state.isTerminalVisible());
    state.closeAllTerminals();
    EXPECT_FALSE(state.isTerminalVisible());

    // The toggle drops the run's review context and refreshes git when it opens the panel; the
    // review action opens it from any section and keeps the context.
    state.toggleDiffPanel();
    EXPECT_TRUE(state.showsDiffPanel());
    EXPECT_EQ(reviewClears.count(), 1);
    EXPECT_EQ(gitRefreshes.count(), 1);
    state.toggleDiffPanel();
    EXPECT_FALSE(state.showsDiffPanel());
    EXPECT_EQ(gitRefreshes.count(), 1);
    state.selectSection(MainShellState::Section::Skills);
    state.reviewChanges();
    EXPECT_EQ(state.selectedSection(), MainShellState::Section::Threads);
    EXPECT_TRUE(state.showsDiffPanel());
    EXPECT_EQ(reviewClears.count(), 2);
    EXPECT_EQ(gitRefreshes.count(), 2);
}

// Every open terminal stays open (its dock hidden, its shell running) while the window shows
// another chat, another project or another section; it closes when the user closes it, when its
// project leaves the sidebar's folders, or with the window.
TEST(MainShellState, OpenTerminalsLastUntilClosedOrTheirProjectIsRemoved)
{
    VirtualClock clock;
    MainShellState state(clock);
    QAbstractItemModelTester tester(state.openTerminals(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStandardItemModel folders;
    folders.setItemRoleNames({ { Qt::UserRole + 3, "projectPath" } });
    for (const QString &path : { u"/p/one"_s, u"/p/two"_s }) {
        auto *folder = new QStandardItem(path);
        folder->setData(path, Qt::UserRole + 3);
        folders.appendRow(folder);
    }
    state.setProjectFolders(&folders);
    const auto open = [&](const QString &thread, const QString &project) {
        state.setActiveFolderProjectPath(project);
        state.setSelectedThreadID(thread);
        state.toggleTerminal();
    };
    const auto openKeys = [&] {
        QStringList keys;
        for (const OpenTerminalModel::Row &row : state.openTerminals()->rows())
            keys.append(row.contextKey + u" in "_s + row.projectPath);
        return keys;
    };

    open(u"A"_s, u"/p/one"_s);
    open(u"B"_s, u"/p/two"_s);
    state.setSelectedThreadID(QString());
    state.setActiveComposingContextID(u"C"_s);
    state.setActiveFolderProjectPath(u"/p/new"_s); // a new chat's project the sidebar does not list
    state.toggleTerminal();
    EXPECT_EQ(openKeys(), (QStringList{ u"thread:A in /p/one"_s, u"thread:B in /p/two"_s, u"draft:C in /p/new"_s }));

    // Another project on show hides A's terminal and keeps it open.
    state.setActiveFolderProjectPath(u"/p/two"_s);
    state.setSelectedThreadID(u"A"_s);
    EXPECT_TRUE(state.isTerminalVisible());
    state.selectSection(MainShellState::Section::Skills);
    EXPECT_FALSE(state.isTerminalVisible());
    EXPECT_EQ(state.openTerminals()->count(), 3);
    state.selectSection(MainShellState::Section::Threads);
    EXPECT_TRUE(state.isTerminalVisible());

    // The user closes the dock on show.
    state.closeTerminal();
    EXPECT_FALSE(state.isTerminalVisible());
    EXPECT_EQ(openKeys(), (QStringList{ u"thread:B in /p/two"_s, u"draft:C in /p/new"_s }));

    // A project that leaves the folders takes its terminals with it; one never listed stays.
    QSignalSpy terminalChanges(&state, &MainShellState::terminalChanged);
    folders.appendRow(new QStandardItem(u"no project"_s));
    EXPECT_EQ(terminalChanges.count(), 0);
    folders.removeRow(1);
    EXPECT_EQ(openKeys(), QStringList{ u"draft:C in /p/new"_s });
    EXPECT_EQ(terminalChanges.count(), 1);

    state.closeAllTerminals();
    EXPECT_EQ(state.openTerminals()->count(), 0);
}

// Each open terminal has its own shell's model, made in its row's project and kept while the row
// stays (its dock keeps its shell), going with its row.
TEST(OpenTerminalModel, EachRowHandsOutItsOwnTerminalForAsLongAsItStays)
{
    OpenTerminalModel terminals;
    QAbstractItemModelTester tester(&terminals, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto terminalAt = [&](int row) {
        return terminals.data(terminals.index(row), OpenTerminalModel::TerminalRole).value<DockTerminalViewModel *>();
    };
    terminals.open(u"thread:A"_s, u"/p/one"_s);
    terminals.open(u"draft:B"_s, QString());
    QPointer<DockTerminalViewModel> first = terminalAt(0);
    QPointer<DockTerminalViewModel> second = terminalAt(1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->projectPath(), u"/p/one"_s);
    EXPECT_EQ(second->projectPath(), std::nullopt);
    EXPECT_FALSE(first->hasStarted()) << "the dock starts the shell when it first shows";

    terminals.open(u"thread:A"_s, u"/p/one"_s);
    EXPECT_EQ(terminalAt(0), first) << "opening an open context again keeps its terminal";
    ASSERT_TRUE(terminals.close(u"thread:A"_s));
    EXPECT_EQ(terminalAt(0), second) << "the other row keeps its terminal";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "a closed row's terminal goes after its dock";
    EXPECT_TRUE(second);
    terminals.closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
}

// A section the window has no view for is never selected: the window stays where it is.
TEST(MainShellState, OnlySectionsWithAViewAreSelected)
{
    VirtualClock clock;
    MainShellState state(clock);
    state.setSectionsWithViews({ int(MainShellState::Section::Skills) });
    EXPECT_EQ(state.sectionsWithViews(),
        (QList<int>{ int(MainShellState::Section::Threads), int(MainShellState::Section::Skills) }));
    for (const auto section : { MainShellState::Section::Usage, MainShellState::Section::Settings }) {
        state.selectSection(section);
        EXPECT_EQ(state.selectedSection(), MainShellState::Section::Threads);
    }
    state.toggleSettings();
    EXPECT_EQ(state.selectedSection(), MainShellState::Section::Threads);
    state.selectSection(MainShellState::Section::Skills);
    EXPECT_EQ(state.selectedSection(), MainShellState::Section::Skills);
    // A section whose view goes returns the window to its threads.
    state.setSectionsWithViews({});
    EXPECT_EQ(state.selectedSection(), MainShellState::Section::Threads);
}

TEST(MainShellState, ToolbarOnlyWithAnUpdateAndDragStripOnlyWindowed)
{
    VirtualClock clock;
    MainShellState state(clock);
    EXPECT_FALSE(state.showsToolbar());
    state.setUpdateAvailable(true);
    EXPECT_TRUE(state.showsToolbar());
    EXPECT_EQ(state.updateButtonHelp(), u"Install update"_s);
    EXPECT_TRUE(state.showsWindowDragStrip());
    EXPECT_DOUBLE_EQ(state.sidebarTopInset(), 34);
    state.setFullscreen(true);
    EXPECT_FALSE(state.showsWindowDragStrip());
    EXPECT_DOUBLE_EQ(state.sidebarTopInset(), 10);
}

TEST(RelativeAge, Units)
{
    const QDateTime now = QDateTime::fromString(u"2026-03-10T12:00:00Z"_s, Qt::ISODate);
    EXPECT_EQ(RelativeAge::text(QDateTime(), now), QString());
    EXPECT_EQ(RelativeAge::text(now.addSecs(-30), now), u"now"_s);
    EXPECT_EQ(RelativeAge::text(now.addSecs(30), now), u"now"_s);
    EXPECT_EQ(RelativeAge::text(now.addSecs(-5 * 60), now), u"5m"_s);
    EXPECT_EQ(RelativeAge::text(now.addSecs(-3 * 3600), now), u"3h"_s);
    EXPECT_EQ(RelativeAge::text(now.addDays(-2), now), u"2d"_s);
    EXPECT_EQ(RelativeAge::text(now.addDays(-29), now), u"4w"_s);
}
