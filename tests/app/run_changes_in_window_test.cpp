#include "edited_repository_window.h"
#include "git_view_driver.h"
#include "main_window_loader.h"
#include "qml_test_loader.h"
#include "ui/webtranscript/page_messages.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation_pane_state.h"
#include "viewmodel/git/git_panel_view_model.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/newchat/new_chat_handoff.h"
#include "wait_until.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The application's window over a repository in which the real `claude` (against the mock)
// rewrites notes.txt and creates new.txt; the run's changes card is opened as its pill opens it.
class RunChangesInWindow : public EditedRepositoryWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startInRepository());
        object = createMainWindow(loader, *m_vm);
        ASSERT_TRUE(object);
        window = qobject_cast<QQuickWindow *>(object.get());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        drive = std::make_unique<GitViewDriver>(*window);
    }
    void TearDown() override
    {
        object.reset();
        EditedRepositoryWindow::TearDown();
    }

    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    QQuickWindow *window = nullptr;
    std::unique_ptr<GitViewDriver> drive;
};

TEST_F(RunChangesInWindow, TheChangesCardShowsTheDiffsCopiesUndoesAndRedoes)
{
    GitPanelViewModel *panel = m_vm->git()->panel();
    ASSERT_TRUE(
        waitUntil([&] { return panel->repositoryRootText() == QFileInfo(m_project).canonicalFilePath(); }, 60s));
    const std::optional<AgentRunRecord> run = runTheEdit();
    ASSERT_TRUE(run);
    ASSERT_EQ(read(u"new.txt"_s), "fresh\n");
    const QString runID = run->runID;

    // The run's thread takes the place of the new chat once its list is read.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !m_vm->conversation()->selectedThreadID().isEmpty()
                && !m_vm->conversation()->isSelectedThreadLoading() && BackgroundJob::running() == 0;
        },
        60s));

    // The new chat's hand-off from its first send plays until the answer shows (its bridge at least
    // 2.68 s); the card is opened once it is over, and nothing below brings the new-chat stage back.
    auto *handoff = window->findChild<NewChatHandoff *>(u"newChatHandoff"_s);
    auto *pane = window->findChild<ConversationPaneState *>(u"conversationPaneState"_s);
    ASSERT_TRUE(handoff && pane);
    ASSERT_TRUE(waitUntil(
        [&] { return !handoff->isNewChatBridgeVisible() && !handoff->isFirstMessageEjectionExclusive(); }, 30s));
    QStringList stageSeen;
    const auto watchStage = [&] {
        if (handoff->isNewChatBridgeVisible() || handoff->firstMessageEjectionProgress() > 0
            || pane->showsNewChatEmptyState())
            stageSeen.append(m_vm->session()->statusText());
    };
    QObject::connect(handoff, &NewChatHandoff::stateChanged, window, watchStage);
    QObject::connect(pane, &ConversationPaneState::inputsChanged, window, watchStage);

    // The page's changes pill opens the card of the run (again, should the pane be made anew).
    const auto shownRow = [&](const QString &name) -> QQuickItem * {
        if (!drive->item(u"changesCard"_s)) {
            if (QQuickItem *page = drive->item(u"transcriptPageHost"_s)) {
                page->setProperty("changesPayload", QVariant::fromValue(RunPillPayload{ runID, 400, 300 }));
                page->setProperty("changesOpen", true);
            }
            return nullptr;
        }
        return drive->textItem(name);
    };
    ASSERT_TRUE(waitUntil([&] { return shownRow(u"new.txt"_s) && shownRow(u"notes.txt"_s); }, 30s));
    QQuickItem *card = drive->item(u"changesCard"_s);
    EXPECT_EQ(card->findChild<QObject *>(u"changesTitle"_s)->property("text").toString(), u"2 files changed"_s);

    // Opening a file shows its diff lines, loaded by the window.
    // (Clicked again while it is not open: the card may still be finding its place.)
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *name = shownRow(u"notes.txt"_s);
        if (name && !name->parentItem()->parentItem()->property("isExpanded").toBool())
            drive->click(name);
        return drive->textItem(u"gamma"_s) != nullptr;
    }));
    drive->saveScreenshot("window-run-changes-card");

    // The file the run created: its line shows as added, as the row's "+1 -0" says.
    const auto lineKind = [&](const QString &text) {
        for (QQuickItem *item = drive->textItem(text); item; item = item->parentItem()) {
            if (const QVariant kind = item->property("kind"); kind.isValid() && item->property("isCode").isValid())
                return kind.toString();
        }
        return QString();
    };
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *name = shownRow(u"new.txt"_s);
        if (name && !name->parentItem()->parentItem()->property("isExpanded").toBool())
            drive->click(name);
        return !lineKind(u"fresh"_s).isEmpty();
    }));
    EXPECT_EQ(lineKind(u"fresh"_s), u"addition"_s);
    drive->saveScreenshot("window-run-changes-created-file");

    // Copy: the file's unified diff on the clipboard, and the copied mark on its button.
    QGuiApplication::clipboard()->clear();
    QQuickItem *copy = drive->item(u"copyDiffButton"_s, true, drive->textItem(u"notes.txt"_s)->parentItem());
    auto *copyIcon = qvariant_cast<QQuickItem *>(copy->property("contentItem"));
    ASSERT_TRUE(copyIcon);
    bool markShown = false;
    QObject::connect(m_vm->git(), &GitViewModel::diffCopiedKeysChanged, copyIcon,
        [&] { markShown = markShown || copyIcon->property("name").toString() == u"checkmark"_s; });
    // Clicks are repeated until the window takes one: the card may still be finding its place.
    // The clipboard is the display's, shared with the tests beside this one: its text is read once
    // this window's copy is done, and checked as one reading.
    QString copied;
    ASSERT_TRUE(waitUntil([&] {
        if (!m_vm->session()->statusText().startsWith(u"Cop"_s))
            drive->click(copy);
        copied = QGuiApplication::clipboard()->text();
        return m_vm->session()->statusText() == u"Copied diff for notes.txt"_s && copied.contains(u"+gamma"_s);
    }));
    EXPECT_TRUE(copied.contains(u"-beta"_s)) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(u"+gamma\n"_s)) << "a patch ends with its line feed: " << copied.toStdString();
    EXPECT_TRUE(waitUntil([&] { return markShown; })) << "the button showed the copied mark";

    // Undo from the card: both files go back, the new one removed; then redo brings them back.
    // Each file takes the change on its own, so the files are read once the status line says the
    // action is over.
    const auto status = [&] { return m_vm->session()->statusText(); };
    ASSERT_TRUE(waitUntil(
        [&] {
            if (QQuickItem *undo = drive->textItem(u"Undo"_s))
                drive->click(undo);
            return status().startsWith(u"Changes undone"_s) || status().startsWith(u"Undo failed"_s);
        },
        30s));
    EXPECT_EQ(status(), u"Changes undone. Redo available."_s);
    EXPECT_FALSE(QFile::exists(m_project + u"/new.txt"_s));
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\nbeta\n");
    ASSERT_TRUE(waitUntil([&] { return drive->textItem(u"Redo"_s) != nullptr; }, 30s));
    drive->saveScreenshot("window-run-changes-undone");
    ASSERT_TRUE(waitUntil(
        [&] {
            if (QQuickItem *redo = drive->textItem(u"Redo"_s))
                drive->click(redo);
            return status().startsWith(u"Changes restored"_s) || status().startsWith(u"Redo failed"_s);
        },
        30s));
    EXPECT_EQ(status(), u"Changes restored"_s);
    EXPECT_EQ(read(u"notes.txt"_s), "alpha\ngamma\n");
    EXPECT_EQ(read(u"new.txt"_s), "fresh\n");
    EXPECT_TRUE(stageSeen.isEmpty()) << "the new-chat stage showed at: " << stageSeen.join(u" | "_s).toStdString();

    // The card closes as a popover does on a press elsewhere: here in the composer below the page.
    QQuickItem *page = drive->item(u"transcriptPageHost"_s);
    QQuickItem *composer = drive->item(u"composerColumn"_s);
    ASSERT_TRUE(page && composer && page->property("changesOpen").toBool());
    QTest::mouseClick(window, Qt::LeftButton, {},
        composer->mapToScene(QPointF(composer->width() / 2, composer->height() - 12)).toPoint());
    EXPECT_TRUE(waitUntil([&] { return !page->property("changesOpen").toBool() && !drive->item(u"changesCard"_s); }));
}

} // namespace
