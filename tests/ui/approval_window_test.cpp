// The approval card in the application's window, with the real claude and the real codex against
// the loopback mocks, driven with mouse and key events: only a deliberate choice answers it, what
// is typed meanwhile stays where it was typed, and a waiting card shows again whenever its thread
// does. Part of sending_window_test, which imports the application's QML.

#include "live_window.h"
#include "viewmodel/assembly/window_parts.h"
#include "viewmodel/chats/chat_deck_card_model.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"
#include "viewmodel/chats/shell_chats_view_model.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "wait_until.h"
#include "window_activation.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct Agent {
    const char *name;
    AgentCli cli;
};

const Agent agents[] = { { "claude", AgentCli::Claude }, { "codex", AgentCli::Codex } };

class ApprovalWindow : public LiveWindow, public testing::WithParamInterface<Agent>
{
protected:
    ApprovalWindow()
        : LiveWindow(u"approval-%1-"_s.arg(QString::fromLatin1(GetParam().name)))
    { }

    // A window in Ask mode whose agent answers every message with a command that needs approval
    // (one that touches the marker), then a closing text.
    void startAsking()
    {
        const QString command = u"touch approved-marker"_s;
        const QStringList arguments = GetParam().cli == AgentCli::Claude
            ? QStringList{ u"--scenario"_s, u"bash"_s, u"--bash-command"_s, command, u"--final-text"_s,
                  u"The command ran."_s }
            : QStringList{ u"--scenario"_s, u"shell"_s, u"--escalate"_s, u"--shell-command"_s, command,
                  u"--final-text"_s, u"The command ran."_s };
        ASSERT_NO_FATAL_FAILURE(start(arguments, ToolPermissionMode::Ask, GetParam().cli));
    }

    bool markerExists() const { return QFile::exists(m_project + u"/approved-marker"_s); }

    QString composerText() const { return m_vm->composerController().state().text.get(); }

    QQuickItem *prompt() const { return named(u"permissionPrompt"_s); }

    // Types the text key by key; each key lands in the composer's draft, which then reads `expected`.
    void typeKeysInto(const QString &text, const QString &expected)
    {
        ASSERT_NO_FATAL_FAILURE(typeKeys(text));
        EXPECT_TRUE(waitUntil([&] { return composerText() == expected; }, 5s))
            << "the draft reads " << composerText().toStdString();
    }

    // Sends a message as the user does (click into the composer, type, Return) and waits for its
    // card, which opens without the keyboard's focus.
    void sendAndWaitForTheCard(const QString &message)
    {
        ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, message));
        ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }, 120s)) << "the agent asks";
        EXPECT_FALSE(holdsFocus(prompt())) << "the card opens without the focus";
        EXPECT_TRUE(named(u"composerTextArea"_s)) << "the composer shows below the card";
    }

    // Opens the listed thread from the recent chats, as the user clicks its card.
    void openFromRecentChats(const QString &threadID)
    {
        ASSERT_TRUE(waitUntil([&] { return threadCard(threadID); }, 20s));
        ASSERT_TRUE(waitUntil(
            [&] {
                click(threadCard(threadID), QPointF(40, 12));
                return m_vm->conversation()->selectedThreadID() == threadID;
            },
            20s));
        ASSERT_TRUE(waitUntil([&] { return !m_vm->conversation()->isSelectedThreadLoading(); }, 30s));
    }

    // What the deck's card of the thread says of it; Done while the deck does not list it.
    int deckStatus(const QString &threadID) const
    {
        ChatDeckOverviewViewModel *deck = parts() ? parts()->chats()->deck() : nullptr;
        if (!deck)
            return -1;
        const int row = deck->cards()->rowOfItem(u"thread:"_s + threadID);
        return row >= 0 ? deck->cards()->rows().at(row).status : int(ChatDeckCardModel::Done);
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Agents, ApprovalWindow, testing::ValuesIn(agents), [](const auto &info) { return std::string(info.param.name); });

// Typing never answers the card: letters, Space, "2" and Escape typed into the composer while the
// card shows stay in the draft, in order at the caret, and the command waits. A click on the card
// puts the focus there, drawn as a ring, and the text typed then goes on in the composer, at its
// caret. Tab from the composer reaches the answers; Return presses the one holding the focus,
// which hands the focus back to the composer; the next card opens without it, so Return, "2" and
// Escape go on reaching the composer.
TEST_P(ApprovalWindow, OnlyADeliberateChoiceAnswersTheCardAndTypingStaysInTheComposer)
{
    ASSERT_NO_FATAL_FAILURE(startAsking());
    ASSERT_NO_FATAL_FAILURE(sendAndWaitForTheCard(u"Touch the marker"_s));

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"abc 2 x"_s, false));
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Escape));
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Home));
    ASSERT_NO_FATAL_FAILURE(typeKeysInto(u"> "_s, u"> abc 2 x"_s));
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_End));
    // A key that answered the card would have done so while it was handled: what it set off is
    // queued, so the queue is drained before the card is looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt()) << "the card still waits";
    EXPECT_FALSE(markerExists()) << "the command did not run";

    // A click on the card, beside its answers.
    QQuickItem *question = named(u"permissionQuestion"_s);
    ASSERT_TRUE(question);
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!WindowActivation::activate(window, 5s))
                return false;
            click(question, QPointF(question->width() - 10, question->height() / 2));
            return waitUntil([&] { return holdsFocus(prompt()); }, 1s);
        },
        30s))
        << "a click puts the focus into the card";
    EXPECT_TRUE(named(u"promptCardFocusRing"_s)) << "drawn as a ring";
    shot(u"card-holds-focus"_s);
    ASSERT_NO_FATAL_FAILURE(typeKeysInto(u" yz"_s, u"> abc 2 x yz"_s));
    EXPECT_TRUE(named(u"composerTextArea"_s)->hasActiveFocus()) << "the typing goes on in the composer";
    EXPECT_TRUE(prompt());
    EXPECT_FALSE(markerExists());

    // Tab reaches the answers; Claude's "Allow all (this session)" a second Tab further.
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Tab));
    if (GetParam().cli == AgentCli::Claude) {
        ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Tab));
    }
    QQuickItem *focused
        = named(GetParam().cli == AgentCli::Claude ? u"permissionAllowAllButton"_s : u"permissionAllowOnceButton"_s);
    ASSERT_TRUE(focused);
    ASSERT_TRUE(waitUntil([&] { return focused->hasActiveFocus(); }, 5s));
    EXPECT_TRUE(focused->property("visualFocus").toBool()) << "the button draws its focus";
    shot(u"answer-holds-focus"_s);
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Return));
    EXPECT_TRUE(waitUntil([&] { return markerExists(); }, 60s)) << "Return pressed the focused answer";
    EXPECT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s)->hasActiveFocus(); }, 5s))
        << "the focus went back to the composer";
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(composerText(), u"> abc 2 x yz"_s);

    // The next card opens without the focus; the keys stay the composer's.
    QFile::remove(m_project + u"/approved-marker"_s);
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_A, 0, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Backspace));
    ASSERT_TRUE(waitUntil([&] { return composerText().isEmpty(); }, 5s));
    ASSERT_NO_FATAL_FAILURE(sendAndWaitForTheCard(u"Touch it again"_s));
    EXPECT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s)->hasActiveFocus(); }, 5s));
    ASSERT_NO_FATAL_FAILURE(typeKeysInto(u"2"_s, u"2"_s));
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Escape));
    QCoreApplication::processEvents(); // as above
    EXPECT_TRUE(prompt()) << "the next card waits too";
    EXPECT_FALSE(markerExists());
    shot(u"next-card-waits"_s);
    ASSERT_TRUE(answerWithClick(u"permissionDenyButton"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_FALSE(markerExists()) << "denied";
    EXPECT_EQ(composerText(), u"2"_s);
}

// A waiting card belongs to its run and thread: after a visit to a new chat and to another thread
// it shows again with its thread, the status line says what the thread waits for (not "Loading
// thread..."), the recent chats and the deck say the thread needs approval, and the card still
// answers the run.
TEST_P(ApprovalWindow, AWaitingCardShowsAgainWhenItsThreadShowsAgain)
{
    ASSERT_NO_FATAL_FAILURE(startAsking());
    // Another thread to visit: its command is allowed at once.
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"The first chat"_s));
    ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }, 120s));
    ASSERT_TRUE(answerWithClick(u"permissionAllowOnceButton"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const QString other = m_vm->conversation()->selectedThreadID();
    ASSERT_FALSE(other.isEmpty());
    QFile::remove(m_project + u"/approved-marker"_s);

    ASSERT_TRUE(waitUntil([&] { return named(u"notchNewChatButton"_s); }, 20s));
    click(named(u"notchNewChatButton"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s) && named(u"newChatHero"_s); }, 20s));
    ASSERT_NO_FATAL_FAILURE(sendAndWaitForTheCard(u"The waiting chat"_s));
    ASSERT_TRUE(waitUntil([&] { return !m_vm->conversation()->selectedThreadID().isEmpty(); }, 60s));
    const QString waiting = m_vm->conversation()->selectedThreadID();
    ASSERT_NE(waiting, other);

    const auto waitsAgain = [&](const char *after) {
        EXPECT_TRUE(waitUntil([&] { return prompt() && named(u"permissionAllowOnceButton"_s); }, 30s))
            << "the card shows again after " << after;
        EXPECT_TRUE(waitUntil(
            [&] {
                const QString status = m_vm->sessionFeature().state().statusText.get();
                return status.startsWith(u"Waiting for"_s);
            },
            20s))
            << "after " << after << " the status says "
            << m_vm->sessionFeature().state().statusText.get().toStdString();
    };
    const auto saysItWaits = [&](const char *where) {
        EXPECT_TRUE(waitUntil(
            [&] {
                QQuickItem *card = threadCard(waiting);
                return card && card->property("status").toInt() == int(ChatDeckCardModel::NeedsApproval);
            },
            20s))
            << "the recent chats say the thread needs approval " << where;
    };

    click(named(u"notchNewChatButton"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"newChatHero"_s) && !prompt(); }, 20s));
    saysItWaits("while a new chat shows");
    shot(u"new-chat-while-waiting"_s);
    ASSERT_NO_FATAL_FAILURE(openFromRecentChats(waiting));
    waitsAgain("a new chat");

    ASSERT_NO_FATAL_FAILURE(openFromRecentChats(other));
    EXPECT_TRUE(waitUntil([&] { return !prompt(); }, 20s)) << "the other thread has no card";
    saysItWaits("while another thread shows");
    parts()->chats()->openDeck();
    EXPECT_TRUE(waitUntil([&] { return deckStatus(waiting) == int(ChatDeckCardModel::NeedsApproval); }, 20s))
        << "the deck says the thread needs approval";
    parts()->chats()->closeDeck();
    ASSERT_TRUE(waitUntil([&] { return !parts()->chats()->isDeckMounted(); }, 20s));
    ASSERT_NO_FATAL_FAILURE(openFromRecentChats(waiting));
    waitsAgain("another thread");
    EXPECT_TRUE(waitUntil([&] { return visiblePageText().contains(u"The waiting chat"_s); }, 30s))
        << visiblePageText().toStdString();
    settlePage();
    shot(u"card-after-coming-back"_s);

    EXPECT_FALSE(markerExists());
    ASSERT_TRUE(answerWithClick(u"permissionAllowOnceButton"_s));
    EXPECT_TRUE(waitUntil([&] { return markerExists(); }, 60s)) << "the card still answered its run";
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return shownText(u"The command ran."_s); }, 30s));
}

namespace {

// A window in Ask mode whose agent answers with a Write of a 40-line file, which needs approval.
class ApprovalCardRoom : public LiveWindow
{
protected:
    ApprovalCardRoom()
        : LiveWindow(u"approval-room-"_s)
    { }
};

} // namespace

// An approval card whose diff is opened in a small window leaves the page room for its last row
// between the top chrome and the card: the open diff gives way, keeping three lines at least.
TEST_F(ApprovalCardRoom, AnOpenDiffLeavesThePagesLastRowInSight)
{
    QStringList lines;
    for (int line = 1; line <= 40; ++line)
        lines.append(u"line %1 of the notes"_s.arg(line));
    ASSERT_NO_FATAL_FAILURE(start({ u"--scenario"_s, u"write"_s, u"--write-name"_s, u"notes.txt"_s,
                                      u"--write-content"_s, lines.join(u'\n'), u"--final-text"_s, u"Written."_s },
        ToolPermissionMode::Ask));
    window->resize(1120, 720);
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"write the notes"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"permissionFileHeader"_s) != nullptr; }, 120s)) << "the agent asks";
    QQuickItem *prompt = named(u"permissionPrompt"_s);
    ASSERT_TRUE(prompt);
    // A click on the file's row opens its diff (again, should the click land before the row is in
    // place).
    for (int attempt = 0; attempt < 5 && prompt->height() <= 300; ++attempt) {
        click(named(u"permissionFileHeader"_s));
        waitUntil([&] { return prompt->height() > 300; }, 3s);
    }
    QQuickItem *edge = named(u"popupTopEdge"_s);
    ASSERT_TRUE(edge);
    const auto room = [&] { return prompt->mapToScene(QPointF(0, 0)).y() - edge->mapToScene(QPointF(0, 0)).y(); };
    // Opened, the diff has grown the card as far as it may.
    double last = -1;
    ASSERT_TRUE(waitUntil([&] { return prompt->height() > 300 && std::exchange(last, room()) == room(); }, 20s))
        << "prompt " << prompt->height() << " of at most " << prompt->property("maximumHeight").toDouble()
        << ", closed " << prompt->property("closedHeight").toDouble();
    shot(u"approval-card-open-diff"_s);
    EXPECT_GE(room(), 70) << "the page's last row is covered";
    ASSERT_TRUE(answerWithClick(u"permissionAllowOnceButton"_s));
    ASSERT_TRUE(waitForRunsToEnd());
}
