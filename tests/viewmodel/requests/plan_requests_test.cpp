// Plan questions of runs in plan mode, the plan-ready question and the answers, in virtual time.

#include "qt_test_printers.h"
#include "request_test_support.h"
#include "runs/run_prompt.h"
#include "viewmodel/requests/requests_view_model.h"

#include <QDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

PendingPermissionTarget thread(const QString &id)
{
    return { PendingPermissionTarget::Thread{ id } };
}

PlanUserInputRequest scopeQuestion(const char *header = "Scope")
{
    return PlanUserInputRequest{ u"toolu_1"_s,
        { PlanUserQuestion{ u"Which files?"_s, QString::fromUtf8(header),
              { PlanUserQuestionOption{ u"A"_s, u"only a"_s }, PlanUserQuestionOption{ u"B"_s, {} } }, false },
            PlanUserQuestion{ u"Tests?"_s, u"Tests"_s, {}, false } } };
}

// Lets the plan-ready evaluations of `duration` happen, 0.25 s apart, with their file checks.
void passEvaluations(RequestFeatures &w, std::chrono::milliseconds duration)
{
    for (auto passed = 0ms; passed < duration; passed += 250ms) {
        w.ports.clock->advance(250ms);
        settleBackgroundWork();
    }
}

// A finished plan run of the thread, as run completion leaves it just before its clean-up.
QUuid finishedPlanRun(RequestFeatures &w, const QString &threadID, const std::optional<QString> &planFile)
{
    const QUuid run = w.startRun(threadID, std::nullopt, u"session-1"_s);
    w.runs.endTask(run);
    w.changeRecord(run, [&](AgentRunRecord &record) {
        record.status = AgentRunStatus::Completed;
        record.isPlanRun = true;
        record.planFilePath = planFile;
        record.finalSummary = u"The plan."_s;
    });
    return run;
}

} // namespace

TEST(PlanQuestions, AQuestionWaitsForItsAnswerWhichResumesTheSession)
{
    RequestFeatures w;
    w.show(u"T1"_s);
    const QUuid run = w.startRun(u"T1"_s, std::nullopt, u"session-1"_s, u"/work/app"_s);
    w.plans.handlePlanUserInputRequest(scopeQuestion(), run);

    EXPECT_EQ(w.session.state().statusText.get(), u"Waiting for plan answer..."_s);
    RequestsViewModel &face = *w.requestsFace;
    ASSERT_TRUE(face.hasActivePlanInputRequest());
    EXPECT_EQ(face.activePlanInputKind(), u"clarification"_s);
    EXPECT_EQ(face.activePlanQuestion().value(u"question"_s).toString(), u"Which files?"_s);
    EXPECT_EQ(face.activePlanQuestion().value(u"options"_s).toList().size(), 2);
    EXPECT_EQ(face.activePlanInputLastQuestionIndex(), 1);
    const PendingPlanInputRequest pending = *w.plans.activePlanInputRequest();
    EXPECT_EQ(pending.sessionID, u"session-1"_s);
    EXPECT_EQ(pending.projectPath, u"/work/app"_s);

    face.answerPlanQuestion(u"   "_s);
    EXPECT_TRUE(face.hasActivePlanInputRequest()) << "a blank answer changes nothing";

    face.answerPlanQuestion(u" B "_s);
    EXPECT_FALSE(face.hasActivePlanInputRequest());
    EXPECT_EQ(w.cancels, (QList<std::pair<QUuid, bool>>{ { run, true } })) << "the asking run stops quietly";
    EXPECT_EQ(w.session.state().statusText.get(), u"Queued plan response"_s);
    EXPECT_TRUE(w.sends.isEmpty()) << "its session's run is still in progress";
    w.endRun(run);
    w.ports.clock->advance(200ms);
    ASSERT_EQ(w.sends.size(), 1);
    EXPECT_EQ(w.sends[0].prompt, RunPrompt::clarificationAnswerText(scopeQuestion().questions, u"B"_s));
    EXPECT_EQ(w.sends[0].resumeSessionID, u"session-1"_s);
    EXPECT_EQ(w.sends[0].projectPathOverride, u"/work/app"_s);
    EXPECT_FALSE(w.sends[0].includeUserMessage);
    EXPECT_EQ(w.sends[0].permissionOverride, std::nullopt);
}

// The same questions asked again within 20 s of the answer are answered with it, once; later, or
// a third time, they are shown again.
TEST(PlanQuestions, TheSameQuestionsRightAfterTheAnswerAreAnsweredOnce)
{
    RequestFeatures w;
    w.show(u"T1"_s);
    const QUuid first = w.startRun(u"T1"_s, std::nullopt, u"session-1"_s);
    w.plans.handlePlanUserInputRequest(scopeQuestion(), first);
    w.plans.answerPlanQuestion(*w.plans.activePlanInputRequestID(), u"A"_s);
    w.endRun(first);
    w.ports.clock->advance(200ms);
    ASSERT_EQ(w.sends.size(), 1);

    const QUuid second = w.startRun(u"T1"_s, std::nullopt, u"session-1"_s);
    w.ports.clock->advance(19s);
    w.plans.handlePlanUserInputRequest(scopeQuestion("  SCOPE "), second);
    EXPECT_FALSE(w.plans.activePlanInputRequestID()) << "letter case and blanks keep the questions the same";
    EXPECT_EQ(w.session.state().statusText.get(), u"Queued plan response"_s);
    w.endRun(second);
    w.ports.clock->advance(200ms);
    ASSERT_EQ(w.sends.size(), 2);
    EXPECT_TRUE(w.sends[1].includeUserMessage);
    EXPECT_EQ(w.sends[1].prompt, RunPrompt::clarificationAnswerText(scopeQuestion("  SCOPE ").questions, u"A"_s));

    const QUuid third = w.startRun(u"T1"_s, std::nullopt, u"session-1"_s);
    w.plans.handlePlanUserInputRequest(scopeQuestion(), third);
    EXPECT_TRUE(w.plans.activePlanInputRequestID()) << "the stored answer was used up";
    w.plans.answerPlanQuestion(*w.plans.activePlanInputRequestID(), u"A"_s);
    w.ports.clock->advance(21s);
    w.plans.handlePlanUserInputRequest(scopeQuestion(), third);
    EXPECT_TRUE(w.plans.activePlanInputRequestID()) << "21 s later the question is asked again";
}

// The plan-ready question waits until the plan file has content, also after the run's clean-up
// dropped its record; the plan file is found in the active configuration folder's plans folder.
TEST(PlanReady, TheQuestionWaitsForThePlanFileAndYesImplementsIt)
{
    RequestFeatures w;
    w.show(u"T1"_s);
    w.settings.setPermissionMode(ToolPermissionMode::Ask);
    w.settings.setPermissionMode(ToolPermissionMode::Plan);
    const QUuid run = finishedPlanRun(w, u"T1"_s, u"bright-plan.md"_s);
    w.plans.schedulePlanImplementationIfNeeded(run, ToolPermissionMode::Plan);
    w.plans.handlePlanExitModeRequest(run);
    EXPECT_EQ(w.session.state().statusText.get(), u"Finalizing plan..."_s);
    w.endRun(run);

    passEvaluations(w, 1s);
    EXPECT_FALSE(w.plans.activePlanInputRequestID());
    const QString plans = PlanRequestController::plansFolder();
    EXPECT_TRUE(plans.startsWith(qEnvironmentVariable("CLAUDE_CONFIG_DIR")));
    TestEnvironment::writeFile(plans + u"/bright-plan.md"_s, "# Plan\n1. Do it\n");
    passEvaluations(w, 250ms);

    const std::optional<PendingPlanInputRequest> ready = w.plans.activePlanInputRequest();
    ASSERT_TRUE(ready);
    EXPECT_EQ(w.requests.state().pendingPlanInputRequests.size(), 1) << "one schedule for the two starts";
    EXPECT_EQ(ready->kind, PendingPlanInputKind::ImplementPlan);
    EXPECT_EQ(ready->request.questions[0].question, u"Implement this plan?"_s);
    EXPECT_EQ(ready->sessionID, u"session-1"_s) << "kept from the run";
    EXPECT_EQ(w.session.state().statusText.get(), u"Plan ready to implement."_s);
    EXPECT_TRUE(w.requests.state().planCompletionContextByRunID.isEmpty());

    w.requestsFace->answerPlanQuestion(u"  yes, IMPLEMENT this plan "_s);
    EXPECT_EQ(w.settings.state().selectedPermissionMode.get(), ToolPermissionMode::Ask);
    ASSERT_EQ(w.sends.size(), 1);
    EXPECT_EQ(w.sends[0].prompt, u"Let's implement this plan."_s);
    EXPECT_EQ(w.sends[0].permissionOverride, ToolPermissionMode::Ask);
    EXPECT_EQ(w.sends[0].resumeSessionID, u"session-1"_s);
    EXPECT_TRUE(w.sends[0].includeUserMessage);
    EXPECT_TRUE(w.cancels.isEmpty());
    EXPECT_TRUE(w.requests.state().recentPlanClarificationAnswersByTarget.isEmpty());
}

// A plan path that is a FIFO without a writer never blocks an evaluation; the question comes at
// the 37th, about 9.25 s after the scheduling. A run of the conversation that still works then
// holds it back for good.
TEST(PlanReady, AFifoPlanFileIsNeverReadAndTheLastEvaluationDecides)
{
    RequestFeatures w;
    w.show(u"T1"_s);
    const QString fifo = PlanRequestController::plansFolder() + u"/pipe.md"_s;
    QDir().mkpath(PlanRequestController::plansFolder());
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QUuid run = finishedPlanRun(w, u"T1"_s, fifo);
    w.plans.schedulePlanImplementationIfNeeded(run, ToolPermissionMode::Plan);
    w.endRun(run);
    passEvaluations(w, 9s);
    EXPECT_FALSE(w.plans.activePlanInputRequestID());
    passEvaluations(w, 250ms);
    EXPECT_TRUE(w.plans.activePlanInputRequestID());

    RequestFeatures blocked;
    blocked.show(u"T1"_s);
    const QUuid planRun = finishedPlanRun(blocked, u"T1"_s, u"none.md"_s);
    blocked.plans.schedulePlanImplementationIfNeeded(planRun, ToolPermissionMode::Plan);
    blocked.endRun(planRun);
    blocked.startRun(u"T1"_s);
    passEvaluations(blocked, 12s);
    EXPECT_FALSE(blocked.plans.activePlanInputRequestID());
    EXPECT_TRUE(blocked.requests.state().planCompletionContextByRunID.isEmpty());
}

// A finished run that names no plan file (its plan handed over as it left plan mode), or left its
// plan file empty, has nothing to wait for: the question comes at the first evaluation.
TEST(PlanReady, WithoutPlanContentToWaitForTheQuestionComesAtOnce)
{
    const QString emptyPlan = PlanRequestController::plansFolder() + u"/empty-plan.md"_s;
    TestEnvironment::writeFile(emptyPlan, "");
    for (const std::optional<QString> &planFile : { std::optional<QString>(), std::optional(emptyPlan) }) {
        RequestFeatures w;
        w.show(u"T1"_s);
        const QUuid run = finishedPlanRun(w, u"T1"_s, planFile);
        if (planFile)
            w.plans.schedulePlanImplementationIfNeeded(run, ToolPermissionMode::Plan);
        else
            w.plans.handlePlanExitModeRequest(run, u"1. Do it"_s);
        passEvaluations(w, 250ms);
        EXPECT_TRUE(w.plans.activePlanInputRequestID()) << planFile.value_or(u"no plan file"_s).toStdString();
        EXPECT_TRUE(w.requests.state().planCompletionContextByRunID.isEmpty());
    }
}

TEST(PlanReady, OnlyCompletedPlanRunsWithAPlanAreScheduled)
{
    RequestFeatures w;
    const QUuid asked = finishedPlanRun(w, u"T1"_s, std::nullopt);
    w.changeRecord(asked, [](AgentRunRecord &record) { record.hadPlanQuestions = true; });
    const QUuid blank = finishedPlanRun(w, u"T2"_s, std::nullopt);
    w.changeRecord(blank, [](AgentRunRecord &record) { record.finalSummary = u"  "_s; });
    const QUuid failed = finishedPlanRun(w, u"T3"_s, u"p.md"_s);
    w.changeRecord(failed, [](AgentRunRecord &record) { record.status = AgentRunStatus::Failed; });
    const QUuid standard = finishedPlanRun(w, u"T4"_s, u"p.md"_s);
    for (const QUuid &run : { asked, blank, failed })
        w.plans.schedulePlanImplementationIfNeeded(run, ToolPermissionMode::Plan);
    w.plans.schedulePlanImplementationIfNeeded(standard, ToolPermissionMode::Ask);
    EXPECT_TRUE(w.requests.state().planCompletionContextByRunID.isEmpty());

    const QUuid withPlanFile = finishedPlanRun(w, u"T5"_s, u"p.md"_s);
    w.plans.schedulePlanImplementationIfNeeded(withPlanFile, ToolPermissionMode::Plan);
    EXPECT_EQ(w.requests.state().planCompletionContextByRunID.keys(), QList<QUuid>{ withPlanFile });
}

// The plan the agent handed over as it left plan mode comes with the question, whole (the card
// shows its first lines and the rest on request). The question is asked once for that plan: a
// later reply of the plan-mode thread that brings no plan asks nothing.
TEST(PlanReady, TheQuestionShowsThePlanAndALaterReplyDoesNotAskAgain)
{
    RequestFeatures w;
    w.show(u"T1"_s);
    w.settings.setPermissionMode(ToolPermissionMode::Plan);
    const QString plan = u"# Release plan\n1. Build the packages\n2. Publish the notes\n3. Tag the release"_s;
    const QUuid run = finishedPlanRun(w, u"T1"_s, std::nullopt);
    w.plans.handlePlanExitModeRequest(run, u"\n"_s + plan + u"\n"_s);
    w.plans.schedulePlanImplementationIfNeeded(run, ToolPermissionMode::Plan);
    w.endRun(run);
    passEvaluations(w, 250ms);
    const std::optional<PendingPlanInputRequest> ready = w.plans.activePlanInputRequest();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->kind, PendingPlanInputKind::ImplementPlan);
    EXPECT_EQ(ready->planText, plan);
    EXPECT_EQ(w.requestsFace->activePlanText(), plan);
    w.requestsFace->dismissPlanInputRequest();
    EXPECT_FALSE(w.plans.activePlanInputRequestID());
    EXPECT_TRUE(w.requestsFace->activePlanText().isEmpty());

    // The user asks about the plan; the agent answers in plan mode, without a new plan.
    const QUuid reply = finishedPlanRun(w, u"T1"_s, std::nullopt);
    w.plans.schedulePlanImplementationIfNeeded(reply, ToolPermissionMode::Plan);
    w.endRun(reply);
    passEvaluations(w, 1s);
    EXPECT_FALSE(w.plans.activePlanInputRequestID()) << "no question without a plan";
    EXPECT_TRUE(w.requests.state().planCompletionContextByRunID.isEmpty());
}

TEST(PlanReady, NoAsksForFeedbackAndTypedFeedbackShowsAtOnce)
{
    RequestFeatures w;
    const QHash<QString, QList<ChatMessage>> &cached = w.conversation.cache().cachedMessagesByThreadID;
    w.show(u"T1"_s);
    const QUuid run = finishedPlanRun(w, u"T1"_s, std::nullopt);
    w.plans.presentPlanReadyQuestion(run, ChatExecutionMode::Gauntlet, std::nullopt);
    w.plans.presentPlanReadyQuestion(run, ChatExecutionMode::Gauntlet, std::nullopt);
    EXPECT_EQ(w.requests.state().pendingPlanInputRequests.size(), 1) << "a second question replaces the first";
    w.requestsFace->answerPlanQuestion(u"no, and explain what to do differently"_s);
    EXPECT_EQ(w.session.state().statusText.get(), u"Plan ready for feedback"_s);
    EXPECT_TRUE(w.sends.isEmpty());
    EXPECT_FALSE(w.plans.activePlanInputRequestID());

    w.endRun(run);
    for (int i = 0; i < 2; ++i) {
        w.plans.presentPlanReadyQuestion(run, ChatExecutionMode::Gauntlet, thread(u"T1"_s));
        w.requestsFace->answerPlanQuestion(u"Use   a queue instead"_s);
    }
    EXPECT_EQ(w.session.state().statusText.get(), u"Queued plan feedback"_s);
    ASSERT_EQ(w.sends.size(), 2);
    EXPECT_FALSE(w.sends[0].includeUserMessage) << "the feedback shows as its optimistic message";
    EXPECT_EQ(w.sends[0].executionMode, ChatExecutionMode::Gauntlet);
    ASSERT_EQ(w.messages.list().size(), 1) << "shown once";
    const ChatMessage shown = w.messages.list().first();
    EXPECT_EQ(shown.role, ChatMessage::Role::User);
    EXPECT_EQ(shown.text, u"Use   a queue instead"_s);
    EXPECT_EQ(cached.value(u"T1"_s).size(), 1) << "a thread never loaded gets a list of just that message";
    EXPECT_FALSE(w.conversation.cache().cachedFullThreadHydrationByThreadID.value(u"T1"_s, false));
    EXPECT_EQ(w.conversation.state().optimisticPlanInputMessagesByTarget.value(thread(u"T1"_s)).size(), 1);
}

// A clarification answer hides the plan-like runs of its conversation that ended after the
// question was asked; other runs stay.
TEST(PlanQuestions, AnAnswerHidesThePlanRunsItOvertakes)
{
    RequestFeatures w;
    w.show(u"T1"_s);
    const QDateTime asked = w.ports.clock->now();
    const auto card = [&](const char *id, AgentRunStatus status, const char *summary, qint64 endedAfterMs) {
        AgentRunRecord record;
        record.id = record.runID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        record.messageID = QString::fromUtf8(id);
        record.status = status;
        record.finalSummary = QString::fromUtf8(summary);
        record.startedAt = asked.addSecs(-60);
        record.finishedAt = asked.addMSecs(endedAfterMs);
        ChatMessage message;
        message.id = record.messageID;
        message.displayKind = ChatMessage::AgentRun{ record };
        return message;
    };
    w.messages.show({
        card("before", AgentRunStatus::Completed, "Plan: old", -1),
        card("overtaken", AgentRunStatus::Completed, "## Context\nthe plan", 0),
        card("running", AgentRunStatus::Running, "Plan: still going", 10),
        card("ordinary", AgentRunStatus::Completed, "Done.", 10),
    });
    w.conversation.updateCachedThreadMessages(u"T1"_s, w.messages.list(), false);

    const QUuid run = w.startRun(u"T1"_s, std::nullopt, u"session-1"_s);
    w.plans.handlePlanUserInputRequest(scopeQuestion(), run);
    ASSERT_EQ(w.requests.state().pendingPlanInputRequests.begin()->createdAt, asked);
    w.plans.answerPlanQuestion(*w.plans.activePlanInputRequestID(), u"A"_s);

    // The answer itself shows below them, as the user's message.
    QStringList shown;
    for (const ChatMessage &message : w.messages.list())
        shown.append(message.role == ChatMessage::Role::User ? u"user: "_s + message.text : message.id);
    EXPECT_EQ(shown, (QStringList{ u"before"_s, u"running"_s, u"ordinary"_s, u"user: A"_s }));
    EXPECT_EQ(w.conversation.cache().cachedMessagesByThreadID.value(u"T1"_s).size(), 4);
}
