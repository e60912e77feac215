// The agent's question in the application's window, with the real claude against the loopback mock:
// asked in a new chat's first turn, it shows over that chat's conversation, and the keyboard moves
// through its controls while it stays drawn above the page. Part of sending_window_test, which
// imports the application's QML.

#include "live_window.h"
#include "qt_test_printers.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/settings/settings.h"
#include "wait_until.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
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

    // A window in plan mode whose agent answers the first message with a question of two options.
    void startAsking()
    {
        ASSERT_NO_FATAL_FAILURE(startScripted(
            tokenizerQuestionScript(QJsonArray{ QJsonObject{ { u"contains"_s, u"My answer: The table one"_s },
                { u"replies"_s, QJsonArray{ textReply(u"We keep the table tokenizer."_s) } } } }),
            ToolPermissionMode::Plan));
    }

    QQuickItem *questionCard() const { return named(u"planQuestionCard"_s); }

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
    EXPECT_EQ(m_vm->conversation()->selectedThreadID(), threadID) << "the answer stays in the chat";
    EXPECT_TRUE(waitUntil([&] { return !visiblePageText().contains(u"Running"_s); }, 30s))
        << visiblePageText().toStdString();
    shot(u"first-turn-answered"_s);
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
