// Two windows of one process over one thread, its runs through the real claude against the
// loopback mock.

#include "live_run_support.h"
#include "qt_test_printers.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/session_list_loader.h"
#include "viewmodel/threads/threads.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {

class TwoWindowsLive : public LiveRunWindow
{
protected:
    void TearDown() override
    {
        m_second.reset();
        LiveRunWindow::TearDown();
    }

    std::unique_ptr<AppViewModel> m_second;
};

} // namespace

// Window A answers in a thread while window B composes a new chat: B marks the thread finished and
// unseen. A's next run of the thread is busy in B: B says it runs and its composer offers Stop,
// B's send starts no second claude on the session, and B's Stop ends A's run.
TEST_F(TwoWindowsLive, AThreadRunningInOneWindowIsStoppedFromTheOther)
{
    QJsonObject held = textReply(u"Still thinking."_s);
    held.insert(u"hold_ms"_s, 120000);
    const QJsonObject script{ { u"replies"_s, QJsonArray{ textReply(u"First answer."_s) } },
        { u"prompts"_s,
            QJsonArray{
                QJsonObject{ { u"contains"_s, u"SECOND-QUESTION"_s }, { u"replies"_s, QJsonArray{ held } } } } } };
    ASSERT_NO_FATAL_FAILURE(startWindowWith({ .scenario = u"script"_s, .script = script, .keepRequestBodies = true }));
    m_second = openSecondWindow();
    AppViewModel &a = *m_vm;
    AppViewModel &b = *m_second;

    send(u"FIRST-QUESTION about the notes"_s);
    ASSERT_TRUE(waitForRunsToEnd());
    const std::optional<QString> threadID = a.conversationFeature().state().selectedThreadID.get();
    ASSERT_TRUE(threadID);
    EXPECT_TRUE(b.activityFeature().state().unseenCompletedThreadIDs.get().contains(*threadID));

    send(u"SECOND-QUESTION about the notes"_s);
    const auto askedTwice = [&] {
        int asked = 0;
        for (const QJsonObject &body : m_mock->requestBodies())
            asked += QJsonDocument(body).toJson().contains("SECOND-QUESTION") ? 1 : 0;
        return asked;
    };
    ASSERT_TRUE(waitUntil([&] { return askedTwice() > 0; }, 120s));
    ASSERT_EQ(children("claude").size(), 1);

    b.sessionListLoader().reloadSessions();
    ASSERT_TRUE(waitUntil([&] { return b.threadsFeature().threadSummaryForID(*threadID).has_value(); }, 60s));
    b.threadsFeature().selectThread(*threadID);
    ASSERT_TRUE(waitUntil([&] { return !b.conversationFeature().state().loadingThreadID.get(); }, 60s));
    EXPECT_FALSE(b.activityFeature().state().unseenCompletedThreadIDs.get().contains(*threadID));
    EXPECT_TRUE(b.composer()->showsStopButton());
    EXPECT_TRUE(
        waitUntil([&] { return b.sessionFeature().state().statusText.get() == u"Running Claude CLI..."_s; }, 20s))
        << "B says what the thread is doing: " << b.sessionFeature().state().statusText.get().toStdString();

    SendMessageRequest request;
    request.prompt = u"SECOND-QUESTION once more from the other window"_s;
    b.sendController().sendMessage(request);
    EXPECT_TRUE(b.runsFeature().state().runs.isEmpty());
    EXPECT_EQ(children("claude").size(), 1) << "a second claude on the session";

    b.runs()->stopFromComposer();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return children("claude").isEmpty(); }, 60s));
    EXPECT_FALSE(b.composer()->showsStopButton());
    EXPECT_EQ(askedTwice(), 1);
}

// A plan question belongs to its run and thread, as an approval does: a second window that shows
// the thread shows the question too and says the thread waits for its answer; the answer given
// there answers the run's question, which leaves both windows, and the agent gets it. While the
// run that takes the answer works, the second window says so as the first does, not "Ready", and
// once it ended, that it is done.
TEST_F(TwoWindowsLive, APlanQuestionShowsInEveryWindowThatShowsItsThread)
{
    QJsonObject held = textReply(u"We keep the table tokenizer."_s);
    held.insert(u"hold_ms"_s, 120000);
    const QJsonObject script = tokenizerQuestionScript(QJsonArray{
        QJsonObject{ { u"contains"_s, u"My answer: The table one"_s }, { u"replies"_s, QJsonArray{ held } } } });
    ASSERT_NO_FATAL_FAILURE(startWindowWith({ .scenario = u"script"_s, .script = script, .keepRequestBodies = true }));
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::Plan);
    m_second = openSecondWindow();
    AppViewModel &a = *m_vm;
    AppViewModel &b = *m_second;

    send(u"Pick a tokenizer"_s);
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil(
        [&] {
            return a.requests()->hasActivePlanInputRequest()
                && a.conversationFeature().state().selectedThreadID.get().has_value();
        },
        60s))
        << "the question is asked in its thread";
    const QString threadID = *a.conversationFeature().state().selectedThreadID.get();

    b.sessionListLoader().reloadSessions();
    ASSERT_TRUE(waitUntil([&] { return b.threadsFeature().threadSummaryForID(threadID).has_value(); }, 60s));
    b.threadsFeature().selectThread(threadID);
    ASSERT_TRUE(waitUntil([&] { return !b.conversationFeature().state().loadingThreadID.get(); }, 60s));
    EXPECT_TRUE(waitUntil([&] { return b.requests()->hasActivePlanInputRequest(); }, 20s))
        << "the other window shows the thread's question";
    EXPECT_EQ(b.requests()->activePlanQuestion().value(u"question"_s).toString(), u"Which tokenizer should we keep?"_s);
    EXPECT_TRUE(
        waitUntil([&] { return b.sessionFeature().state().statusText.get() == u"Waiting for plan answer..."_s; }, 20s))
        << b.sessionFeature().state().statusText.get().toStdString();

    b.requests()->answerPlanQuestion(u"The table one"_s);
    EXPECT_FALSE(a.requests()->hasActivePlanInputRequest()) << "answered, it leaves the window that asked";
    EXPECT_TRUE(waitUntil([&] { return !b.requests()->hasActivePlanInputRequest(); }, 20s));
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const QJsonObject &body : m_mock->requestBodies()) {
                if (QJsonDocument(body).toJson().contains("My answer: The table one"))
                    return true;
            }
            return false;
        },
        120s))
        << "the agent gets the answer";
    const auto statusOf = [](AppViewModel &window) { return window.sessionFeature().state().statusText.get(); };
    ASSERT_FALSE(a.runsFeature().state().runs.isEmpty()) << "the answer's run works in the window that asked";
    EXPECT_TRUE(waitUntil([&] { return statusOf(b) == statusOf(a); }, 20s))
        << statusOf(b).toStdString() << " / " << statusOf(a).toStdString();
    EXPECT_NE(statusOf(b), u"Ready"_s);

    a.runs()->stopFromComposer();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return statusOf(b) == u"Ready"_s; }, 20s))
        << "the run ended: " << statusOf(b).toStdString();
}
