// The real, pinned claude CLI's recorded streams, replayed through a run's event buffer and the
// streaming-event handler, give the run record that the transcript reader rebuilds from the same
// session.

#include "agents/claude/detail/stream_json_parser.h"
#include "corpus_fixture.h"
#include "run_test_support.h"
#include "runs/run_narrative.h"
#include "storage/thread_listing.h"
#include "storage/thread_message_loader.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "wait_until.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>
#include <thread>

using namespace ClaudeCLIService;

namespace {

// Feeds the stream's lines through the parser on a thread of its own, as the run's output reader
// does, into the run's event buffer; returns once the GUI thread has applied the last batch.
void replayOutput(StreamFeatures &features, const StreamingRun &run, const QByteArray &output)
{
    const std::shared_ptr<StreamEventBuffer> buffer = features.runs.makeEventBuffer(run.runID);
    std::thread reader([&] {
        AttemptCapture capture;
        const EventHandler onEvent = [&](const StreamingEvent &event) { buffer->enqueue(event); };
        for (const QByteArray &line : output.split('\n'))
            parseStreamLine(line, StreamOutputMode::StreamJson, onEvent, capture, run.runID);
        buffer->enqueue({ StreamingEvent::Completed{ 0 } });
    });
    reader.join();
    bool finished = false;
    buffer->finish([&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
}

void replay(StreamFeatures &features, const StreamingRun &run, const QString &fixture)
{
    replayOutput(features, run, TestEnvironment::readFixture(fixture));
}

std::optional<FileUndoSnapshot> preEditSnapshot(StreamFeatures &features, const StreamingRun &run, const QString &path)
{
    const auto tracking = features.runs.state().fileTrackingByRunID.constFind(run.runID);
    if (tracking == features.runs.state().fileTrackingByRunID.cend() || !tracking->preEditFileSnapshots.contains(path))
        return std::nullopt;
    return tracking->preEditFileSnapshots.value(path);
}

QSet<AgentRunLogKind> kinds(const AgentRunRecord &record)
{
    QSet<AgentRunLogKind> kinds;
    for (const AgentRunLogEntry &entry : record.logEntries)
        kinds.insert(entry.kind);
    return kinds;
}

struct CorpusCase {
    const char *name;
    const char *sessionID;
    const char *stream;
};

class CorpusReplay : public testing::TestWithParam<CorpusCase>
{
};

} // namespace

TEST_P(CorpusReplay, GivesTheRecordTheTranscriptGives)
{
    copyCorpusToHome();
    const QString sessionID = QString::fromLatin1(GetParam().sessionID);
    const QList<ClaudeThreadFolder> folders = ClaudeStorageService::loadThreadSummaries();
    const ClaudeThreadSummary &thread = corpusThread(folders, sessionID);
    const ThreadMessagesLoadResult loaded
        = ClaudeStorageService::loadThreadMessages(thread, ClaudeStorageService::ThreadMessageLoadOptions::complete());
    ASSERT_EQ(loaded.transcriptRunRecords.size(), 1);
    const AgentRunRecord &fromTranscript = loaded.transcriptRunRecords.first();

    TestPorts ports;
    Built<StreamFeatures> features(ports.services());
    StreamingRun run;
    run.start(features, std::nullopt, AIProvider::Claude, thread.projectPath);
    replay(features, run, u"corpus/streams/"_s + QString::fromLatin1(GetParam().stream));
    const AgentRunRecord &streamed = run.record(features);

    EXPECT_EQ(streamed.sessionID, sessionID);
    EXPECT_EQ(streamed.finalSummary, fromTranscript.finalSummary);
    // The same files; the live counts add up the run's edits one by one, the transcript's compare
    // the file's versions.
    ASSERT_EQ(streamed.editedFiles.size(), fromTranscript.editedFiles.size());
    for (qsizetype i = 0; i < streamed.editedFiles.size(); ++i)
        EXPECT_EQ(streamed.editedFiles[i].path, fromTranscript.editedFiles[i].path);
    EXPECT_TRUE(kinds(streamed).contains(kinds(fromTranscript)))
        << "streamed " << kinds(streamed).size() << " kinds, transcript " << kinds(fromTranscript).size();
    EXPECT_EQ(features.messages.list().last().text, streamed.finalSummary) << "the card shows it";
    // The file the run created and then edited had nothing before the run: the edit's report of
    // the text it changed is of a later state.
    const QString written = streamed.editedFiles.first().path;
    EXPECT_EQ(preEditSnapshot(features, run, written), (FileUndoSnapshot{ false, std::nullopt }));
}

// By the time the window handles the announcement of an edit, the CLI may have written the file:
// the content the CLI reports it read before writing is the one kept for undo.
TEST(EditSnapshotReplay, TheFilesContentBeforeTheEditIsTheOneTheCliReported)
{
    const QString project = TestEnvironment::scratchHome() + u"/projects/race"_s;
    ASSERT_TRUE(QDir().mkpath(project));
    const QString path = project + u"/notes.txt"_s;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("after\n"); // already written when the window reads it
    }
    const QString pathJson
        = QString::fromUtf8(QJsonDocument(QJsonArray{ path }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    const QString stream = uR"({"type":"system","subtype":"init","session_id":"s1"}
{"type":"assistant","session_id":"s1","message":{"id":"m1","role":"assistant","content":[{"type":"tool_use","id":"t1","name":"Write","input":{"file_path":PATH,"content":"after\n"}}]}}
{"type":"user","session_id":"s1","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":"The file has been updated."}]},"tool_use_result":{"type":"update","filePath":PATH,"content":"after\n","structuredPatch":[{"oldStart":1,"oldLines":1,"newStart":1,"newLines":1,"lines":["-before","+after"]}],"originalFile":"before\n"}}
{"type":"result","subtype":"success","is_error":false,"result":"Done.","session_id":"s1"})"_s.replace(
        u"PATH"_s, pathJson);

    TestPorts ports;
    Built<StreamFeatures> features(ports.services());
    StreamingRun run;
    run.start(features, std::nullopt, AIProvider::Claude, project);
    replayOutput(features, run, stream.toUtf8());
    EXPECT_EQ(preEditSnapshot(features, run, path), (FileUndoSnapshot{ true, u"before\n"_s }));
    ASSERT_EQ(run.record(features).editedFiles.size(), 1);
    EXPECT_EQ(run.record(features).editedFiles.first().path, path);
}

INSTANTIATE_TEST_SUITE_P(Claude, CorpusReplay,
    testing::Values(CorpusCase{ "WriteThenEdit", "b7c61f0b-a763-4625-acbb-28fab92e3d90", "claude-write-edit.jsonl" }),
    [](const auto &info) { return std::string(info.param.name); });

// The golden streams of the parser's own tests: the record ends with the answer the CLI reported as
// its result, and the edits the stream reported with their counts.
class RecordedStreamReplay : public testing::TestWithParam<const char *>
{
};

TEST_P(RecordedStreamReplay, EndsWithTheResultAndTheEdits)
{
    const QString fixture = u"claude-stream/"_s + QString::fromLatin1(GetParam());
    AttemptCapture capture;
    QList<AgentRunEditedFile> edits; // one per file, the counts of its edits added up
    const EventHandler collect = [&](const StreamingEvent &event) {
        const auto *edited = event.as<StreamingEvent::FileEdited>();
        if (!edited)
            return;
        for (AgentRunEditedFile &file : edits) {
            if (file.path == edited->edit.path) {
                file.additions += edited->edit.additions;
                file.deletions += edited->edit.deletions;
                return;
            }
        }
        edits.append({ edited->edit.path, edited->edit.additions, edited->edit.deletions });
    };
    for (const QByteArray &line : TestEnvironment::readFixture(fixture).split('\n'))
        parseStreamLine(line, StreamOutputMode::StreamJson, collect, capture, QUuid());

    TestPorts ports;
    Built<StreamFeatures> features(ports.services());
    StreamingRun run;
    run.start(features);
    replay(features, run, fixture);
    const AgentRunRecord &record = run.record(features);
    // What the summary keeps of the result: an echo of an activity ("Edited notes.txt.") is not prose.
    EXPECT_EQ(record.finalSummary, RunNarrative::narrationText(capture.resultText()));
    EXPECT_EQ(record.editedFiles, edits);
    EXPECT_EQ(record.currentActivity, AgentActivityLabel::Summarizing);
    EXPECT_FALSE(record.logEntries.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Claude, RecordedStreamReplay,
    testing::Values("text.jsonl", "partial-messages.jsonl", "write-round-trip.jsonl", "edit-round-trip.jsonl",
        "api-retry-error.jsonl", "background-task.jsonl"),
    [](const auto &info) {
        std::string name = info.param;
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });
