// The streaming-event handler, the run-record saves and the render throttle, in virtual time.

#include "item_model_tester.h"
#include "run_test_support.h"
#include "storage/agent_run_store.h"
#include "viewmodel/flows/runs_view_model.h"
#include "viewmodel/messages/run_card_model.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ClaudeCLIService::StreamingEvent;

namespace {

// The features over a run store in the scratch home.
struct StoreFeatures {
    TestPorts ports;
    QString folder = TestEnvironment::scratchHome() + u"/agent-runs"_s;
    std::shared_ptr<AgentRunStore> store = std::make_shared<AgentRunStore>(folder);
    Built<StreamFeatures> features{ [this] {
        Services services = ports.services();
        services.agentRunStore = store;
        return services;
    }() };

    QList<AgentRunRecord> stored(const QString &key) { return store->loadRuns(key).result(); }
    bool fileExists(const QString &key) { return QFileInfo::exists(folder + u'/' + key + u".json"_s); }
};

} // namespace

TEST(RunPersistence, TenQuickEventsMakeOneSaveOfTheLastState)
{
    StoreFeatures w;
    StreamingRun run;
    const QString session = u"5d7c1e2a-0000-4000-8000-000000000001"_s;
    run.start(w.features, session);
    for (int i = 1; i <= 10; ++i) {
        run.handle(w.features, StreamingEvent::StdoutLine{ u"line %1"_s.arg(i) });
        w.ports.clock->advance(30ms);
    }
    w.ports.clock->advance(349ms); // 0.649 s after the first event
    EXPECT_TRUE(w.stored(session).isEmpty());
    w.ports.clock->advance(1ms);
    const QList<AgentRunRecord> saved = w.stored(session);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().logEntries.last().text, u"line 10"_s) << "the save holds the tenth state";

    QFile::remove(w.folder + u'/' + session + u".json"_s);
    w.ports.clock->advance(5s);
    w.store->loadRuns(session).waitForFinished();
    EXPECT_FALSE(w.fileExists(session)) << "one save, not one per event";
}

TEST(RunPersistence, SessionIDSavesAtOnceAndKeysAreChecked)
{
    StoreFeatures w;
    StreamingRun run;
    run.start(w.features);
    run.handle(w.features, StreamingEvent::StdoutLine{ u"before the session"_s });
    w.ports.clock->advance(1s);
    EXPECT_TRUE(QDir(w.folder).isEmpty()) << "no session id, no save";

    const QString session = u"0b9f3c7e-1111-4222-8333-444455556666"_s;
    run.handle(w.features, StreamingEvent::SessionID{ session });
    EXPECT_EQ(w.stored(session).size(), 1) << "saved without waiting";

    StreamingRun hostile;
    hostile.start(w.features);
    hostile.handle(w.features, StreamingEvent::SessionID{ u"../../escape"_s });
    hostile.handle(w.features, StreamingEvent::StdoutLine{ u"more"_s });
    w.ports.clock->advance(1s);
    w.store->loadRuns(session).waitForFinished();
    EXPECT_EQ(QDir(w.folder).entryList(QDir::Files), QStringList{ session + u".json"_s });
    EXPECT_FALSE(QFileInfo::exists(TestEnvironment::scratchHome() + u"/escape.json"_s));
}

TEST(RunPersistence, TeardownCancelsThePendingSave)
{
    StoreFeatures w;
    StreamingRun run;
    const QString session = u"7a7a7a7a-0000-4000-8000-000000000002"_s;
    run.start(w.features, session);
    run.handle(w.features, StreamingEvent::StdoutLine{ u"change"_s });
    w.ports.clock->advance(300ms);
    w.features.runs.clearStreamingState(run.runID);
    w.ports.clock->advance(1s);
    EXPECT_TRUE(w.stored(session).isEmpty());
}

// A thousand events a second for three seconds: the card is redrawn at most every 0.1 s, always in
// place, and its log model changes by rows.
TEST(RunRender, SteadyStreamRedrawsTheCardInPlaceTenTimesASecond)
{
    TestPorts ports;
    Built<StreamFeatures> features(ports.services());
    StreamingRun run;
    run.start(features);
    MessageListModel *rows = features.conversationFace->messages();
    const int cardRow = rows->rowOfMessage(run.messageID);
    RunCardModel *card = rows->data(rows->index(cardRow), MessageListModel::RunCardRole).value<RunCardModel *>();
    ASSERT_NE(card, nullptr);
    ItemModelTester tester(card);
    ItemModelTester rowsTester(rows);
    QSignalSpy resets(card, &QAbstractItemModel::modelReset);

    int assignments = 0;
    int inPlace = 0;
    QObject::connect(&features.messages, &Messages::changed, [&] { ++assignments; });
    QObject::connect(rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex &top, const QModelIndex &bottom) {
        if (top.row() == cardRow && bottom.row() == cardRow)
            ++inPlace;
    });
    QSignalSpy structural(rows, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 3000; ++i) {
        run.handle(features,
            i % 10 == 0 ? StreamingEvent::Value(StreamingEvent::StdoutLine{ u"step %1"_s.arg(i) })
                        : StreamingEvent::Value(StreamingEvent::AssistantDelta{ u"word "_s }));
        ports.clock->advance(1ms);
    }
    ports.clock->advance(1s);
    EXPECT_GT(assignments, 25);
    EXPECT_LE(assignments, 31);
    EXPECT_EQ(inPlace, assignments) << "every redraw replaced the card's own row";
    EXPECT_EQ(structural.count(), 0);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(card->rowCount(), run.record(features).logEntries.size());
    EXPECT_EQ(card->finalText(), run.record(features).finalSummary);
}

TEST(RunRender, ForcedEventsDrawAtOnceAndTheHeartbeatShowsThinking)
{
    TestPorts ports;
    Built<StreamFeatures> features(ports.services());
    StreamingRun run;
    run.start(features);
    features.runs.startHeartbeatIfNeeded();
    int assignments = 0;
    QObject::connect(&features.messages, &Messages::changed, [&] { ++assignments; });

    run.handle(features, StreamingEvent::Command{ u"make test"_s });
    EXPECT_EQ(assignments, 1) << "the first event after a quiet period draws at once";
    ports.clock->advance(30ms);
    run.handle(features, StreamingEvent::StdoutLine{ u"ok"_s });
    EXPECT_EQ(assignments, 1);
    ports.clock->advance(69ms);
    EXPECT_EQ(assignments, 1);
    ports.clock->advance(1ms);
    EXPECT_EQ(assignments, 2) << "one delayed render at the end of the interval";
    run.handle(features, StreamingEvent::StdoutLine{ u"more"_s });
    run.handle(features, StreamingEvent::AssistantMessageID{ u"msg_01"_s });
    EXPECT_EQ(assignments, 3) << "a forced event draws at once and takes the delayed render's place";
    ports.clock->advance(200ms);
    EXPECT_EQ(assignments, 3);
    EXPECT_EQ(run.record(features).currentActivity, AgentActivityLabel::Running);

    ports.clock->advance(2200ms);
    EXPECT_EQ(run.record(features).currentActivity, AgentActivityLabel::Thinking) << "silent for 1.8 s";
    EXPECT_EQ(features.messages.list().last().agentRun()->currentActivity, AgentActivityLabel::Thinking);

    features.runs.clearStreamingState(run.runID);
    EXPECT_FALSE(features.runs.state().agentRunHeartbeatTask) << "no running record left";
    run.handle(features, StreamingEvent::StdoutLine{ u"after teardown"_s });
    EXPECT_FALSE(features.runs.run(run.runID)->activeAgentRun);
}

// A stream the CLI retried after it broke off mid-message: the text of the broken attempt comes off
// the summary and the narrative, and the retried message is not glued to it.
TEST(RunStreaming, ARetriedMessageDropsThePartialTextOfTheBrokenAttempt)
{
    StoreFeatures w;
    StreamingRun run;
    run.start(w.features, u"5d7c1e2a-0000-4000-8000-000000000009"_s);
    run.handle(w.features, StreamingEvent::AssistantDelta{ u"The answer is"_s });
    run.handle(w.features, StreamingEvent::AssistantDelta{ u" forty"_s });
    run.handle(w.features,
        StreamingEvent::JsonEvent{ .kind = ClaudeCLIService::MilestoneKind::ApiRetry,
            .summary = u"Retrying the request (attempt 1 of 10)"_s,
            .discardedText = u"The answer is forty"_s });
    EXPECT_EQ(run.record(w.features).finalSummary, QString());
    run.handle(w.features, StreamingEvent::AssistantDelta{ u"The answer is 42."_s });
    EXPECT_EQ(run.record(w.features).finalSummary, u"The answer is 42."_s);
    for (const AgentRunLogEntry &entry : run.record(w.features).logEntries)
        EXPECT_FALSE(entry.text.contains(u"forty"_s)) << entry.text.toStdString();
}

// The hosted route streams every message as it comes; the text before a tool step was narration,
// so the run's summary is what it wrote after its last step.
TEST(RunStreaming, AHostedRunsSummaryStartsAgainAfterAToolStep)
{
    StoreFeatures w;
    StreamingRun run;
    run.start(w.features, u"5d7c1e2a-0000-4000-8000-00000000000a"_s, AIProvider::KimiModal);
    run.handle(w.features, StreamingEvent::AssistantDelta{ u"Let me look at the folder."_s });
    run.handle(w.features, StreamingEvent::Command{ u"ls"_s });
    run.handle(w.features, StreamingEvent::AssistantDelta{ u"It holds two files."_s });
    EXPECT_EQ(run.record(w.features).finalSummary, u"It holds two files."_s);
    const QList<AgentRunLogEntry> &log = run.record(w.features).logEntries;
    EXPECT_TRUE(std::ranges::any_of(log, [](const AgentRunLogEntry &entry) {
        return entry.kind == AgentRunLogKind::AssistantText && entry.text.contains(u"Let me look"_s);
    })) << "the narration stays in the run's log";
}
