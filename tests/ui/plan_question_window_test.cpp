// The agent's question in the application's window, with the real claude against the loopback mock:
// asked in a new chat's first turn, it shows over that chat's conversation, and the keyboard moves
// through its controls while it stays drawn above the page. Part of sending_window_test, which
// imports the application's QML.

#include "live_window.h"
#include "qt_test_printers.h"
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
        const QJsonObject question{ { u"question"_s, u"Which tokenizer should we keep?"_s },
            { u"header"_s, u"Tokenizer"_s },
            { u"options"_s,
                QJsonArray{ QJsonObject{ { u"label"_s, u"The stream one"_s }, { u"description"_s, u"reads lazily"_s } },
                    QJsonObject{ { u"label"_s, u"The table one"_s }, { u"description"_s, u"reads at once"_s } } } },
            { u"multiSelect"_s, false } };
        const QJsonObject askCall{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"AskUserQuestion"_s },
            { u"input"_s, QJsonObject{ { u"questions"_s, QJsonArray{ question } } } } };
        const QJsonObject script{ { u"replies"_s,
            QJsonArray{ QJsonObject{ { u"content"_s, QJsonArray{ askCall } } },
                textReply(u"I asked which tokenizer to keep."_s) } } };
        ASSERT_NO_FATAL_FAILURE(startWindowWith({ .scenario = u"script"_s, .script = script }));
        m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::Plan);
        ASSERT_NO_FATAL_FAILURE(open(*m_vm));
        ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));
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
}
