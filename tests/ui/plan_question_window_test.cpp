// The agent's question in the application's window, with the real claude against the loopback mock:
// asked in a new chat's first turn, it shows over that chat's conversation, and the keyboard moves
// through its controls while it stays drawn above the page. Part of sending_window_test, which
// imports the application's QML.

#include "live_window.h"
#include "qt_test_printers.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/settings/settings.h"
#include "wait_until.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class PlanQuestionWindow : public LiveWindow
{
protected:
    PlanQuestionWindow()
        : LiveWindow(u"plan-"_s)
    { }

    // A window in plan mode (or the mode given) whose agent answers the first message with a
    // question of two options.
    void startAsking(ToolPermissionMode mode = ToolPermissionMode::Plan)
    {
        ASSERT_NO_FATAL_FAILURE(startScripted(
            tokenizerQuestionScript(QJsonArray{ QJsonObject{ { u"contains"_s, u"My answer: The table one"_s },
                { u"replies"_s, QJsonArray{ textReply(u"We keep the table tokenizer."_s) } } } }),
            mode));
    }

    QQuickItem *questionCard() const { return named(u"planQuestionCard"_s); }

    // The text of every tool result the model was sent, in order.
    QStringList toolResultTexts() const
    {
        QStringList results;
        for (const QJsonObject &body : m_mock->requestBodies()) {
            for (const QJsonValue &message : body.value("messages"_L1).toArray()) {
                for (const QJsonValue &block : message["content"_L1].toArray()) {
                    if (block["type"_L1] != "tool_result"_L1)
                        continue;
                    QString text = block["content"_L1].toString();
                    for (const QJsonValue &part : block["content"_L1].toArray())
                        text += part["text"_L1].toString();
                    if (!results.contains(text))
                        results.append(text);
                }
            }
        }
        return results;
    }

    // The new chat's hand-over to its conversation has played out: the stage's backdrop has left
    // and the transcript stands at its place.
    bool handoffSettled() const
    {
        const QObject *handoff = object->findChild<QObject *>(u"newChatHandoff"_s);
        QQuickItem *transcript = named(u"transcriptLoader"_s);
        return handoff && !handoff->property("isNewChatBridgeVisible").toBool() && transcript
            && transcript->opacity() == 1 && handoff->property("firstMessageEjectionProgress").toDouble() == 0;
    }
};

} // namespace

// The question of a new chat's first turn shows with that chat's conversation: the stage leaves
// and the page shows the message the question answers.
TEST_F(PlanQuestionWindow, TheFirstTurnsQuestionShowsOverTheNewChatsConversation)
{
    ASSERT_NO_FATAL_FAILURE(startAsking());
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Pick a tokenizer"_s));
    ASSERT_TRUE(waitUntil([&] { return questionCard() != nullptr; }, 90s)) << "the question is asked";
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(questionCard()) << "the question waits for its answer after the run";
    EXPECT_TRUE(waitUntil([&] { return pageText().contains(u"Pick a tokenizer"_s); }, 30s)) << pageText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return named(u"newChatStage"_s) == nullptr && handoffSettled(); }, 30s))
        << "the stage has left";
    shot(u"first-turn-question"_s);

    // The answer goes on in the chat's session, below the question it answers.
    const QString threadID = m_vm->conversation()->selectedThreadID();
    ASSERT_FALSE(threadID.isEmpty());
    ASSERT_TRUE(clickWhenStill(u"planOption1"_s));
    ASSERT_TRUE(clickWhenStill(u"planSubmitButton"_s));
    EXPECT_TRUE(waitUntil([&] { return questionCard() == nullptr; }, 10s)) << "the answer closes the question";
    EXPECT_TRUE(waitUntil([&] { return pageText().contains(u"We keep the table tokenizer."_s); }, 90s))
        << pageText().toStdString();
    ASSERT_TRUE(waitForRunsToEnd());
    // The answer is the user's own message, in its place above what it brought, also once the
    // conversation is read back from the transcript; the words sent to the agent around it are not.
    const auto answerInPlace = [&] {
        const QString text = visiblePageText();
        const qsizetype answer = text.indexOf(u"The table one"_s);
        return answer > text.indexOf(u"Pick a tokenizer"_s) && answer < text.indexOf(u"We keep the table tokenizer."_s)
            && !text.contains(u"My answer"_s);
    };
    EXPECT_TRUE(waitUntil(answerInPlace, 30s)) << visiblePageText().toStdString();
    EXPECT_EQ(m_vm->conversation()->selectedThreadID(), threadID) << "the answer stays in the chat";
    EXPECT_TRUE(waitUntil([&] { return !visiblePageText().contains(u"Running"_s); }, 30s))
        << visiblePageText().toStdString();
    shot(u"first-turn-answered"_s);
    closeWindow();
    restartViewModel();
    ASSERT_NO_FATAL_FAILURE(open(*m_vm));
    ASSERT_TRUE(waitUntil(
        [&] {
            if (QQuickItem *card = threadCard(threadID))
                click(card);
            return m_vm->conversation()->selectedThreadID() == threadID
                && !m_vm->conversation()->isSelectedThreadLoading();
        },
        30s));
    EXPECT_TRUE(waitUntil(answerInPlace, 30s)) << "read back: " << visiblePageText().toStdString();
}

// Tab and Shift+Tab move the focus through the question's controls and keep it in the card, which
// stays drawn over the conversation, opaque, at its place, whatever holds the focus.
TEST_F(PlanQuestionWindow, TabMovesThroughTheQuestionWhichStaysAboveTheConversation)
{
    ASSERT_NO_FATAL_FAILURE(startAsking());
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Pick a tokenizer"_s));
    ASSERT_TRUE(waitUntil([&] { return questionCard() != nullptr; }, 90s)) << "the question is asked";
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return handoffSettled() && centreWhenStill(u"planQuestionCard"_s); }, 30s));
    QQuickItem *card = questionCard();
    const QRectF frame = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    // A point of the card's own background, beside its question, where no control draws.
    const QPoint background = frame.topLeft().toPoint() + QPoint(int(frame.width()) - 40, 30);
    const QColor backgroundColour = window->grabWindow().pixelColor(background);
    shot(u"tab-0"_s);

    const auto focusedName = [&] {
        for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
            if (item == card)
                return window->activeFocusItem()->objectName();
        }
        return u"outside the card: %1"_s.arg(QString::fromLatin1(
            window->activeFocusItem() ? window->activeFocusItem()->metaObject()->className() : "nothing"));
    };
    const auto press = [&](Qt::KeyboardModifiers modifiers) {
        EXPECT_TRUE(WindowActivation::activate(window));
        QTest::keyClick(window, Qt::Key_Tab, modifiers);
        return focusedName();
    };
    // Submit waits for an answer: Tab passes it by.
    const QStringList forward{ u"planOption0"_s, u"planOption1"_s, u"planCustomAnswerField"_s, u"planDismissButton"_s,
        u"planOption0"_s };
    QStringList reached;
    for (qsizetype step = 0; step < forward.size(); ++step) {
        reached.append(press(Qt::NoModifier));
        shot(u"tab-%1"_s.arg(step + 1));
        EXPECT_EQ(window->grabWindow().pixelColor(background), backgroundColour) << "after Tab " << step + 1;
    }
    EXPECT_EQ(reached, forward);
    QStringList back;
    for (int step = 0; step < 2; ++step)
        back.append(press(Qt::ShiftModifier));
    EXPECT_EQ(back, (QStringList{ u"planDismissButton"_s, u"planCustomAnswerField"_s }));

    // Space chooses the option the focus is on; Submit then takes its turn.
    press(Qt::NoModifier);
    press(Qt::NoModifier);
    ASSERT_EQ(focusedName(), u"planOption0"_s);
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return named(u"planSubmitButton"_s)->isEnabled(); }));
    QStringList withAnswer;
    for (int step = 0; step < 4; ++step)
        withAnswer.append(press(Qt::NoModifier));
    EXPECT_EQ(withAnswer,
        (QStringList{ u"planOption1"_s, u"planCustomAnswerField"_s, u"planDismissButton"_s, u"planSubmitButton"_s }));
    shot(u"tab-submit"_s);
    const QRectF after = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    EXPECT_EQ(after, frame) << "the card stays at its place";
    EXPECT_EQ(window->grabWindow().pixelColor(background), backgroundColour);
}

// Keys typed while the question shows land where they are typed, in order at the caret: in the
// composer, which stays below the card (the card takes no focus by itself), and in the answer's
// field; text typed while an option holds the focus goes on in the field.
TEST_F(PlanQuestionWindow, KeysTypedWhileTheQuestionShowsLandWhereTheyAreTyped)
{
    ASSERT_NO_FATAL_FAILURE(startAsking());
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Pick a tokenizer"_s));
    ASSERT_TRUE(waitUntil([&] { return questionCard() != nullptr; }, 90s)) << "the question is asked";
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return handoffSettled() && centreWhenStill(u"planQuestionCard"_s); }, 30s));
    EXPECT_FALSE(holdsFocus(questionCard())) << "the card opens without the focus";
    const auto draft = [&] { return m_vm->composerController().state().text.get(); };

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"later"_s, false));
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Home));
    ASSERT_NO_FATAL_FAILURE(typeKeys(u"do it "_s));
    EXPECT_TRUE(waitUntil([&] { return draft() == u"do it later"_s; }, 5s)) << draft().toStdString();

    QQuickItem *field = named(u"planCustomAnswerField"_s);
    ASSERT_TRUE(field);
    ASSERT_TRUE(waitUntil(
        [&] {
            click(field);
            return waitUntil([&] { return field->hasActiveFocus(); }, 1s);
        },
        30s));
    ASSERT_NO_FATAL_FAILURE(typeKeys(u"the lazy"_s));
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Home));
    ASSERT_NO_FATAL_FAILURE(typeKeys(u"not "_s));
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_End));
    EXPECT_TRUE(waitUntil([&] { return field->property("text").toString() == u"not the lazy"_s; }, 5s))
        << field->property("text").toString().toStdString();
    // Shift+Tab: the last option takes the focus (where Space would choose it); what is typed there
    // goes on in the field.
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Tab, 0, Qt::ShiftModifier));
    ASSERT_TRUE(waitUntil([&] { return named(u"planOption1"_s)->hasActiveFocus(); }, 5s));
    ASSERT_NO_FATAL_FAILURE(typeKeys(u"-one"_s));
    EXPECT_TRUE(waitUntil([&] { return field->property("text").toString() == u"not the lazy-one"_s; }, 5s))
        << field->property("text").toString().toStdString();
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_TRUE(named(u"planSubmitButton"_s)->isEnabled()) << "the typed answer can be submitted";
    EXPECT_EQ(draft(), u"do it later"_s) << "the composer kept its own text";
    shot(u"typed-while-asked"_s);
}

// Plan mode through the CLI's own plan tools: the agent writes the plan file the CLI names and
// hands the plan over by leaving plan mode, a tool the CLI offers only with the window's
// permission bridge. The plan shows with "Implement this plan?", and "Yes" implements it in the
// mode chosen before plan mode.
TEST_F(PlanQuestionWindow, ThePlanTheAgentHandsOverShowsWithItsQuestion)
{
    const QString plan = u"## Plan\n\n1. Paint the fence **blue**\n2. Let it dry overnight\n"_s;
    const QJsonObject writePlan{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Write"_s },
        { u"input"_s, QJsonObject{ { u"file_path"_s, u"{planFile}"_s }, { u"content"_s, plan } } } };
    const QJsonObject exitPlan{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"ExitPlanMode"_s },
        { u"input"_s, QJsonObject() } };
    const QJsonObject script{ { u"replies"_s,
                                  QJsonArray{ QJsonObject{ { u"content"_s, QJsonArray{ writePlan } } },
                                      QJsonObject{ { u"content"_s, QJsonArray{ exitPlan } } },
                                      textReply(u"The plan waits for you."_s) } },
        { u"prompts"_s,
            QJsonArray{ QJsonObject{ { u"contains"_s, u"Let's implement this plan."_s },
                { u"replies"_s, QJsonArray{ textReply(u"The fence is blue."_s) } } } } } };
    ASSERT_NO_FATAL_FAILURE(startWindowWith({ .scenario = u"script"_s, .script = script, .keepRequestBodies = true }));
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::Ask);
    m_vm->requests()->togglePlanMode();
    ASSERT_EQ(m_vm->settingsFeature().state().selectedPermissionMode.get(), ToolPermissionMode::Plan);
    ASSERT_NO_FATAL_FAILURE(open(*m_vm));
    ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));

    // The thread list read after the run comes back only once the question shows.
    const auto listing = std::make_shared<Gate>();
    m_ports.transcripts->scanGate = listing;
    const auto openListing = qScopeGuard([&] { listing->open(); });
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Plan painting the fence"_s));
    ASSERT_TRUE(waitUntil([&] { return m_vm->runsFeature().state().runs.isEmpty(); }, 120s));
    const QStringList results = toolResultTexts();
    EXPECT_FALSE(results.join(u'\n').contains(u"No such tool available"_s)) << results.join(u'\n').toStdString();
    const auto questionShown = [&] {
        const QQuickItem *question = named(u"planQuestionText"_s);
        return questionCard() && question && question->property("text").toString() == u"Implement this plan?"_s;
    };
    ASSERT_TRUE(waitUntil(questionShown, 30s)) << "status: " << m_vm->session()->statusText().toStdString();
    EXPECT_EQ(m_vm->session()->statusText(), u"Plan ready to implement."_s);
    // The status keeps saying what the thread waits for once the list is back and the chat is its
    // thread.
    listing->open();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QString threadID = m_vm->conversation()->selectedThreadID();
            return !threadID.isEmpty() && threadCard(threadID);
        },
        30s));
    settleBackgroundWork();
    EXPECT_TRUE(questionShown());
    EXPECT_EQ(m_vm->session()->statusText(), u"Plan ready to implement."_s);
    // And again once the thread shows again after a visit to a new chat.
    const QString threadID = m_vm->conversation()->selectedThreadID();
    ASSERT_TRUE(clickWhenStill(u"notchNewChatButton"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"newChatHero"_s) && !questionCard(); }, 20s));
    ASSERT_TRUE(waitUntil(
        [&] {
            if (QQuickItem *card = threadCard(threadID))
                click(card, QPointF(40, 12));
            return m_vm->conversation()->selectedThreadID() == threadID
                && !m_vm->conversation()->isSelectedThreadLoading();
        },
        30s));
    ASSERT_TRUE(waitUntil(questionShown, 20s));
    settleBackgroundWork();
    EXPECT_EQ(m_vm->session()->statusText(), u"Plan ready to implement."_s) << "after coming back";
    QQuickItem *shownPlan = named(u"planReadyText"_s);
    ASSERT_TRUE(shownPlan) << "the plan shows with its question";
    // Drawn from its markdown: the words as they read, without the marks.
    QString planWords = readableText(shownPlan);
    if (shownPlan->metaObject()->indexOfMethod("getText(int,int)") >= 0)
        QMetaObject::invokeMethod(shownPlan, "getText", Q_RETURN_ARG(QString, planWords), Q_ARG(int, 0),
            Q_ARG(int, shownPlan->property("length").toInt()));
    EXPECT_TRUE(planWords.contains(u"Paint the fence blue"_s)) << planWords.toStdString();
    EXPECT_TRUE(planWords.contains(u"Let it dry overnight"_s)) << planWords.toStdString();
    EXPECT_FALSE(planWords.contains(u"##"_s) || planWords.contains(u"**"_s)) << planWords.toStdString();
    ASSERT_TRUE(waitUntil([&] { return centreWhenStill(u"planQuestionCard"_s).has_value(); }, 30s));
    shot(u"plan-ready"_s);

    ASSERT_TRUE(clickWhenStill(u"planOption0"_s));
    ASSERT_TRUE(clickWhenStill(u"planSubmitButton"_s));
    EXPECT_TRUE(waitUntil([&] { return pageText().contains(u"The fence is blue."_s); }, 90s))
        << pageText().toStdString();
    EXPECT_EQ(m_vm->settingsFeature().state().selectedPermissionMode.get(), ToolPermissionMode::Ask)
        << "implemented in the mode chosen before plan mode";
    ASSERT_TRUE(waitForRunsToEnd());
}

// In Ask mode too the agent's question is a question, not an approval of its tool: the run does not
// wait on it, the status never asks for a permission choice, and dismissing the question ends it
// with the composer back and no approval card after it.
TEST_F(PlanQuestionWindow, ADismissedQuestionInAskModeLeavesNoApprovalBehind)
{
    ASSERT_NO_FATAL_FAILURE(startAsking(ToolPermissionMode::Ask));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Pick a tokenizer"_s));
    ASSERT_TRUE(waitUntil([&] { return questionCard() != nullptr; }, 90s)) << "the question is asked";
    EXPECT_TRUE(waitForRunsToEnd()) << "the run does not wait for an approval of the question";
    EXPECT_NE(m_vm->session()->statusText().toStdString(), "Waiting for permission choice...");
    EXPECT_FALSE(named(u"permissionPrompt"_s));

    ASSERT_TRUE(clickWhenStill(u"planDismissButton"_s));
    EXPECT_TRUE(waitUntil([&] { return !questionCard() && named(u"composerTextArea"_s); }, 10s));
    settleBackgroundWork();
    EXPECT_FALSE(named(u"permissionPrompt"_s)) << "no approval of AskUserQuestion follows";
    EXPECT_EQ(m_vm->session()->statusText(), u"Ready"_s);
    shot(u"ask-mode-question-dismissed"_s);
}

// A question belongs to its run and thread: a second window of the process that opens the thread
// shows it too and says the thread waits for its answer; the answer clicked there answers the run,
// whose session goes on with it, and the question leaves both windows.
TEST_F(PlanQuestionWindow, AQuestionShowsInEveryWindowThatShowsItsThread)
{
    ASSERT_NO_FATAL_FAILURE(startAsking());
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Pick a tokenizer"_s));
    ASSERT_TRUE(waitUntil([&] { return questionCard() != nullptr; }, 90s)) << "the question is asked";
    ASSERT_TRUE(waitForRunsToEnd());
    const QString threadID = m_vm->conversation()->selectedThreadID();
    ASSERT_FALSE(threadID.isEmpty());

    // The second window, driven as the first was; the first goes back to the driver at the end.
    std::unique_ptr<AppViewModel> second = openSecondWindow();
    std::unique_ptr<QObject> first = std::exchange(object, nullptr);
    QQuickWindow *firstWindow = std::exchange(window, nullptr);
    const auto backToTheFirst = qScopeGuard([&] {
        object.reset();
        settleBackgroundWork();
        second.reset();
        object = std::move(first);
        window = firstWindow;
    });
    ASSERT_NO_FATAL_FAILURE(open(*second));
    ASSERT_TRUE(waitUntil(
        [&] {
            if (QQuickItem *card = threadCard(threadID))
                click(card, QPointF(40, 12));
            return second->conversation()->selectedThreadID() == threadID
                && !second->conversation()->isSelectedThreadLoading();
        },
        60s))
        << "the second window opens the thread from its recent chats";
    EXPECT_TRUE(waitUntil([&] { return questionCard() != nullptr; }, 20s)) << "and shows its question";
    EXPECT_TRUE(waitUntil(
        [&] { return second->sessionFeature().state().statusText.get() == u"Waiting for plan answer..."_s; }, 20s))
        << second->sessionFeature().state().statusText.get().toStdString();
    ASSERT_TRUE(waitUntil([&] { return centreWhenStill(u"planQuestionCard"_s).has_value(); }, 30s));
    shot(u"second-window-question"_s);

    ASSERT_TRUE(clickWhenStill(u"planOption1"_s));
    ASSERT_TRUE(clickWhenStill(u"planSubmitButton"_s));
    EXPECT_TRUE(waitUntil([&] { return questionCard() == nullptr; }, 10s)) << "the answer closes the question";
    EXPECT_FALSE(m_vm->requests()->hasActivePlanInputRequest()) << "in the window that asked too";
    EXPECT_TRUE(waitUntil([&] { return pageText().contains(u"We keep the table tokenizer."_s); }, 90s))
        << pageText().toStdString();
    shot(u"second-window-answered"_s);
    ASSERT_TRUE(waitForRunsToEnd());
}
