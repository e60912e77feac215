#include "golden.h"
#include "model/agent_run_record.h"
#include "model/json_file_format.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using enum AgentActivityLabel;
using Kind = GitDiffLine::Kind;

QDateTime utc(int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2025, 6, day), QTime(hour, minute, second, msec), Qt::UTC);
}

Decoded<AgentRunRecord> decode(const char *json)
{
    return AgentRunRecord::fromJson(QJsonDocument::fromJson(json).object(), JsonDateForm::Iso8601);
}

// A finished run with every field set and every kind of nested record.
AgentRunRecord representativeRecord()
{
    AgentRunRecord record;
    record.id = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    record.runID = u"run-42"_s;
    record.messageID = u"message-42"_s;
    record.showsInlineChatDisplay = true;
    record.sessionID = u"5d1e2f7a-session"_s;
    record.assistantMessageID = u"msg_01ABC"_s;
    record.startedAt = utc(14, 9, 30, 0);
    record.finishedAt = utc(14, 9, 32, 15, 250);
    record.durationSeconds = 135.25;
    record.status = AgentRunStatus::Completed;
    record.currentActivity = Summarizing;
    record.activityHistory = { Thinking, Reading, Editing, Running, Summarizing };
    record.logEntries = {
        { u"log-1"_s, utc(14, 9, 30, 1), AgentRunLogKind::Command, u"cmake --build build"_s, u"Compiling 3 files"_s },
        { u"log-2"_s, utc(14, 9, 31, 0), AgentRunLogKind::AssistantText, u"Fixed the parser."_s, std::nullopt },
    };
    record.isLogTruncated = true;
    record.finalSummary = u"Fixed the parser and added a test."_s;
    record.editedFiles = { { u"/w/src/parser.c"_s, 12, 3, false }, { u"/w/data/big.json"_s, 4000, 0, true } };
    record.fileSummary = AgentRunSummary::fromEditedFiles(record.editedFiles);
    record.persistedInlineDiffLinesByPath = QHash<QString, QList<GitDiffLine>>{
        { u"/w/src/parser.c"_s,
            { { u"l0"_s, Kind::omittedContext(40), std::nullopt, std::nullopt, u""_s, std::nullopt },
                { u"l1"_s, Kind::context(), 41, 41, u"int parse(void) {"_s, std::nullopt },
                { u"l2"_s, Kind::deletion(), 42, std::nullopt, u"    return 0;"_s, u"hunk-1"_s },
                { u"l3"_s, Kind::addition(), std::nullopt, 42, u"    return parseAll();"_s, u"hunk-1"_s },
                { u"l4"_s, Kind::truncated(9), std::nullopt, std::nullopt, u""_s, std::nullopt } } },
    };
    record.persistedPreEditSnapshotsByPath = QHash<QString, FileUndoSnapshot>{
        { u"/w/src/parser.c"_s, { true, u"int parse(void) {\n    return 0;\n}\n"_s } },
        { u"/w/data/big.json"_s, { false, std::nullopt } },
    };
    record.diffBaselineRef = u"a1b2c3d"_s;
    record.diffFinalRef = u"e4f5a6b"_s;
    record.wereChangesUndone = false;
    record.isLogExpanded = true;
    record.isPlanRun = true;
    record.hadPlanQuestions = true;
    record.planFilePath = u"/w/.claude/plans/parser.md"_s;
    record.modelProvider = AIProvider::Claude;
    record.modelLabel = u"Sonnet 5.5"_s;
    record.reasoningLabel = u"Extra High"_s;
    record.reasoningTint = u"blue"_s;
    return record;
}

} // namespace

TEST(AgentRunRecord, GoldenFileRoundTrip)
{
    const AgentRunRecord record = representativeRecord();
    const QJsonObject document{ { "runs"_L1, AgentRunRecord::listToJson({ record }, JsonDateForm::Iso8601) } };
    expectMatchesGolden(u"agent-runs.json"_s, JsonFileFormat::serialize(document));

    const QJsonObject golden
        = QJsonDocument::fromJson(TestEnvironment::readFixture(u"model/agent-runs.json"_s)).object();
    QList<DecodeError> skipped;
    const QList<AgentRunRecord> decoded
        = AgentRunRecord::listFromJson(golden.value("runs"_L1).toArray(), JsonDateForm::Iso8601, &skipped);
    EXPECT_TRUE(skipped.isEmpty());
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_EQ(decoded.first(), record);
    EXPECT_EQ(qHash(decoded.first()), qHash(record));
}

TEST(AgentRunRecord, EmptyObjectTakesDefaults)
{
    const auto first = decode("{}");
    const auto second = decode(R"({"id":null,"status":null})");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->id.size(), 36);
    EXPECT_EQ(first->id, first->id.toUpper());
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->runID, first->id);
    EXPECT_EQ(first->messageID, first->id);
    EXPECT_EQ(second->runID, second->id);
    EXPECT_TRUE(first->showsInlineChatDisplay);
    EXPECT_EQ(first->startedAt, JsonDate::distantPast());
    EXPECT_EQ(first->status, AgentRunStatus::Completed);
    EXPECT_EQ(first->currentActivity, Thinking);
    EXPECT_EQ(first->activityHistory, QList{ Thinking });
    EXPECT_TRUE(first->logEntries.isEmpty());
    EXPECT_TRUE(first->finalSummary.isEmpty());
    EXPECT_EQ(first->fileSummary, (AgentRunSummary{ 0, 0, 0 }));
    EXPECT_FALSE(first->isLogTruncated || first->wereChangesUndone || first->isLogExpanded || first->isPlanRun
        || first->hadPlanQuestions);
    EXPECT_FALSE(
        first->finishedAt || first->planFilePath || first->modelProvider || first->persistedInlineDiffLinesByPath);
}

TEST(AgentRunRecord, TrimsIdsAndPlanPathButNotSessionIDs)
{
    const auto record = decode(R"({"id":"  run-1 \n","runID":"   ","messageID":" m ","sessionID":"  ",
        "planFilePath":" \t","currentActivity":"editing"})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, u"run-1"_s);
    EXPECT_EQ(record->runID, u"run-1"_s);
    EXPECT_EQ(record->messageID, u"m"_s);
    EXPECT_EQ(record->sessionID, u"  "_s);
    EXPECT_FALSE(record->planFilePath);
    EXPECT_EQ(record->activityHistory, QList{ Editing }) << "a missing history follows the current activity";

    const auto withPlan = decode(R"({"planFilePath":" /p/plan.md "})");
    ASSERT_TRUE(withPlan);
    EXPECT_EQ(withPlan->planFilePath, u"/p/plan.md"_s);
}

TEST(AgentRunRecord, MissingFileSummaryIsComputedFromEditedFiles)
{
    const auto record = decode(R"({"editedFiles":[
        {"path":"a","additions":5,"deletions":0,"tooLargeToRenderInline":false},
        {"path":"b","additions":-3,"deletions":2,"tooLargeToRenderInline":false}]})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->fileSummary, (AgentRunSummary{ 2, 5, 2 }));

    const auto stored = decode(R"({"editedFiles":[],"fileSummary":{"files":7,"additions":1,"deletions":1}})");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fileSummary, (AgentRunSummary{ 7, 1, 1 })) << "a stored summary is kept as it is";
}

TEST(AgentRunRecord, WrongTypesAndBrokenNestedRecordsFail)
{
    const std::pair<const char *, const char *> cases[] = {
        { R"({"status":1})", "status" },
        { R"({"showsInlineChatDisplay":"yes"})", "showsInlineChatDisplay" },
        { R"({"startedAt":"last week"})", "startedAt" },
        { R"({"activityHistory":["reading",3]})", "activityHistory[1]" },
        { R"({"editedFiles":[{"path":"a","additions":1,"deletions":0}]})", "editedFiles[0].tooLargeToRenderInline" },
        { R"({"fileSummary":{"files":1,"additions":1}})", "fileSummary.deletions" },
        { R"({"logEntries":[{"id":"a","timestamp":"2025-01-01T00:00:00Z","kind":"info"}]})", "logEntries[0].text" },
        { R"({"persistedPreEditSnapshotsByPath":{"/a":{"text":"x"}}})", "persistedPreEditSnapshotsByPath./a.exists" },
        { R"({"persistedInlineDiffLinesByPath":{"/a":[{"id":"x","kind":{"type":"truncated"},"text":""}]}})",
            "persistedInlineDiffLinesByPath./a[0].kind.remaining" },
        { R"({"modelProvider":true})", "modelProvider" },
    };
    for (const auto &[json, path] : cases) {
        const auto record = decode(json);
        ASSERT_FALSE(record) << json;
        EXPECT_EQ(record.error().path, QString::fromUtf8(path)) << json;
    }
}

TEST(AgentRunRecord, ValuesFromANewerVersionKeepTheRecord)
{
    const auto record = decode(R"({"id":"r","status":"paused","currentActivity":"dreaming",
        "activityHistory":["reading","dreaming"],"modelProvider":"gemini",
        "persistedInlineDiffLinesByPath":{"/a":[{"id":"1","kind":{"type":"moved"},"text":"x"},
                                               {"id":"2","kind":{"type":"addition"},"text":"y"}]}})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, AgentRunStatus::Completed);
    EXPECT_EQ(record->toJson(JsonDateForm::Iso8601).value("status"_L1), u"paused"_s)
        << "the newer version's status goes back into the file";
    AgentRunRecord failed = *record;
    failed.status = AgentRunStatus::Failed;
    EXPECT_EQ(failed.toJson(JsonDateForm::Iso8601).value("status"_L1), u"failed"_s) << "a status set here wins";
    EXPECT_EQ(record->currentActivity, Thinking);
    EXPECT_EQ(record->activityHistory, (QList{ Reading, Thinking }));
    EXPECT_FALSE(record->modelProvider);
    ASSERT_TRUE(record->persistedInlineDiffLinesByPath);
    const auto lines = record->persistedInlineDiffLinesByPath->value(u"/a"_s);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().id, u"2"_s);
}

TEST(AgentRunRecord, EncodingWritesOnlySetOptionals)
{
    AgentRunRecord record;
    record.id = record.runID = record.messageID = u"x"_s;
    const QJsonObject json = record.toJson(JsonDateForm::Iso8601);
    EXPECT_EQ(json.keys(),
        (QStringList{ u"activityHistory"_s, u"currentActivity"_s, u"editedFiles"_s, u"fileSummary"_s, u"finalSummary"_s,
            u"hadPlanQuestions"_s, u"id"_s, u"isLogExpanded"_s, u"isLogTruncated"_s, u"isPlanRun"_s, u"logEntries"_s,
            u"messageID"_s, u"runID"_s, u"showsInlineChatDisplay"_s, u"startedAt"_s, u"status"_s,
            u"wereChangesUndone"_s }));
    EXPECT_EQ(json.value("startedAt"_L1).toString(), u"0001-01-01T00:00:00Z"_s);
    EXPECT_EQ(AgentRunRecord::fromJson(json, JsonDateForm::Iso8601), record);
    EXPECT_EQ(AgentRunRecord::fromJson(record.toJson(JsonDateForm::SecondsSince2001), JsonDateForm::SecondsSince2001),
        record);
}

TEST(AgentRunRecord, ListLeavesOutOnlyTheBrokenRecords)
{
    const QJsonArray array = QJsonDocument::fromJson(R"([{"id":"a"},{"id":"b","status":4},7,{"id":"c"}])").array();
    QList<DecodeError> skipped;
    const QList<AgentRunRecord> records = AgentRunRecord::listFromJson(array, JsonDateForm::Iso8601, &skipped);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].id, u"a"_s);
    EXPECT_EQ(records[1].id, u"c"_s);
    EXPECT_EQ(skipped.size(), 2);
    EXPECT_EQ(skipped.first().path, u"[1].status"_s);
}

TEST(AgentRunRecord, EqualityAndHashCoverNestedRecords)
{
    const AgentRunRecord record = representativeRecord();
    AgentRunRecord changed = record;
    changed.logEntries[1].text += u'!';
    EXPECT_NE(changed, record);

    // Maps compare and hash independently of the order they were filled in.
    AgentRunRecord refilled = record;
    QHash<QString, FileUndoSnapshot> snapshots;
    const auto original = *record.persistedPreEditSnapshotsByPath;
    for (auto it = original.keyValueBegin(); it != original.keyValueEnd(); ++it)
        snapshots.insert(it->first, it->second);
    refilled.persistedPreEditSnapshotsByPath = snapshots;
    EXPECT_EQ(refilled, record);
    EXPECT_EQ(qHash(refilled), qHash(record));
}

TEST(SetCurrentActivity, AppendsOnlyChanges)
{
    AgentRunRecord record;
    record.activityHistory.clear();
    for (const AgentActivityLabel label : { Reading, Reading, Editing, Reading, Reading })
        setCurrentActivity(label, record);
    EXPECT_EQ(record.currentActivity, Reading);
    EXPECT_EQ(record.activityHistory, (QList{ Reading, Editing, Reading }));
}

TEST(AgentTodoItem, DisplayText)
{
    const struct {
        const char *status;
        std::optional<QString> activeForm;
        const char *shown;
    } cases[] = {
        { "IN-Progress ", u"Writing tests"_s, "Writing tests" },
        { "in_progress", u"   "_s, "Write tests" },
        { "in_progress", std::nullopt, "Write tests" },
        { "in_progress", u" Writing "_s, " Writing " },
        { "completed", u"Writing tests"_s, "Write tests" },
    };
    for (const auto &c : cases) {
        const AgentTodoItem item{ u"Write tests"_s, QString::fromUtf8(c.status), c.activeForm };
        EXPECT_EQ(item.displayText(), QString::fromUtf8(c.shown)) << c.status;
    }
}

TEST(AgentTodoItem, Json)
{
    const AgentTodoItem item{ u"Ship"_s, u"pending"_s, std::nullopt };
    EXPECT_EQ(item.toJson().keys(), (QStringList{ u"content"_s, u"status"_s }));
    EXPECT_EQ(AgentTodoItem::fromJson(item.toJson()), item);
    EXPECT_FALSE(AgentTodoItem::fromJson(QJsonObject{ { "content"_L1, u"x"_s } }));
}
