// A Claude run reaches a thread twice: as the record the runner's caller saved while it streamed,
// and as the record rebuilt from the CLI's transcript. Both copies of a session written by the real,
// pinned CLI (tests/fixtures/corpus) must show as one run.

#include "agents/claude/detail/stream_json_parser.h"
#include "corpus_fixture.h"
#include "runs/run_record_merging.h"
#include "storage/agent_run_store.h"
#include "storage/thread_listing.h"
#include "storage/thread_message_loader.h"
#include "test_environment.h"
#include "threads/thread_timeline.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// One entry per file, its counts summed over the run's edits of it.
void addEdit(AgentRunRecord &record, const StreamFileEdit &edit)
{
    for (AgentRunEditedFile &file : record.editedFiles) {
        if (file.path == edit.path) {
            file.additions += edit.additions;
            file.deletions += edit.deletions;
            return;
        }
    }
    record.editedFiles.append({ edit.path, edit.additions, edit.deletions });
}

// The record of a finished run as the conversation builds it from the run's streamed events: the
// session and assistant message the CLI named, the result text, the files it edited.
AgentRunRecord recordFromStream(const QByteArray &output, const QDateTime &startedAt, const QDateTime &finishedAt)
{
    AgentRunRecord record;
    record.id = record.runID = newID();
    record.messageID = newID();
    record.startedAt = startedAt;
    record.finishedAt = finishedAt;
    record.status = AgentRunStatus::Completed;
    AttemptCapture capture;
    const EventHandler onEvent = [&](const StreamingEvent &event) {
        std::visit(
            [&](const auto &value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, StreamingEvent::SessionID>)
                    record.sessionID = value.id;
                else if constexpr (std::is_same_v<T, StreamingEvent::AssistantMessageID>)
                    record.assistantMessageID = value.id;
                else if constexpr (std::is_same_v<T, StreamingEvent::FileEdited>)
                    addEdit(record, value.edit);
            },
            event.value);
    };
    const QUuid runID = QUuid::createUuid();
    for (const QByteArray &line : output.split('\n'))
        parseStreamLine(line, StreamOutputMode::StreamJson, onEvent, capture, runID);
    record.finalSummary = capture.resultText();
    return record;
}

} // namespace

TEST(CorpusRunRecords, StoredAndTranscriptCopiesOfARunShowOnce)
{
    copyCorpusToHome();
    const QString sessionID = u"b7c61f0b-a763-4625-acbb-28fab92e3d90"_s; // the Write then Edit session
    const QList<ClaudeThreadFolder> folders = ClaudeStorageService::loadThreadSummaries();
    const ClaudeThreadSummary &thread = corpusThread(folders, sessionID);
    const ThreadMessagesLoadResult loaded
        = ClaudeStorageService::loadThreadMessages(thread, ClaudeStorageService::ThreadMessageLoadOptions::complete());
    ASSERT_EQ(loaded.transcriptRunRecords.size(), 1);
    const AgentRunRecord &fromTranscript = loaded.transcriptRunRecords.first();

    AgentRunRecord streamed
        = recordFromStream(TestEnvironment::readFixture(u"corpus/streams/claude-write-edit.jsonl"_s),
            fromTranscript.startedAt, fromTranscript.finishedAt.value_or(fromTranscript.startedAt));
    ASSERT_EQ(streamed.sessionID, sessionID);
    ASSERT_TRUE(streamed.assistantMessageID);
    ASSERT_FALSE(streamed.editedFiles.isEmpty());

    // Saved and read back as the thread loader reads it.
    AgentRunStore store(TestEnvironment::scratchHome() + u"/agent-runs"_s);
    store.upsert(streamed, sessionID).waitForFinished();
    const QList<AgentRunRecord> stored = store.loadRuns(sessionID).result();
    ASSERT_EQ(stored.size(), 1);

    const QList<AgentRunRecord> merged = RunRecordMerging::mergeRunRecords(stored, loaded.transcriptRunRecords);
    const QList<ChatMessage> timeline = ThreadTimeline::interleaveAgentRunMessages(loaded.messages, merged, sessionID);
    QList<const AgentRunRecord *> shown;
    for (const ChatMessage &message : timeline) {
        if (const AgentRunRecord *run = message.agentRun())
            shown.append(run);
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->runID, streamed.runID) << "the saved run keeps its identity";
    ASSERT_EQ(shown.first()->editedFiles.size(), 1);
    EXPECT_EQ(shown.first()->editedFiles.first().path, u"/home/dev/projects/webapp/src/greeting.txt"_s);
}
