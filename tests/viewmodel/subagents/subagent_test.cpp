#include "built_features.h"
#include "model/path_text.h"
#include "platform/serial_file_writer.h"
#include "qt_test_printers.h"
#include "thread_list_fixture.h"
#include "viewmodel/subagents/subagent_controller.h"

#include <QSignalSpy>

#include <atomic>
#include <semaphore>
#include <sys/stat.h>

namespace {

QString writeTranscript(const QString &path, const QByteArray &content = "{\"type\":\"user\"}\n")
{
    return TestEnvironment::writeFile(path, content);
}

// Until the reads the controller asked for have landed.
bool readsLanded(SubagentController &subagents)
{
    return waitUntil([&] { return !subagents.files().isReading(); }, std::chrono::seconds(60));
}

// The query's answer once what it reads has landed: asked until it no longer changes.
template <typename Query> auto settledAnswer(SubagentController &subagents, Query query)
{
    auto answer = query();
    for (int round = 0; round < 5; ++round) {
        EXPECT_TRUE(readsLanded(subagents));
        auto next = query();
        if (next == answer)
            break;
        answer = std::move(next);
    }
    return answer;
}

// The subagents with their real neighbours.
using Subagents = ThreadList;

} // namespace

// Files of the subagents folder of a session whose thread is not listed: found under the CLI's
// configuration folder with the CLI's folder-name encoding; one handle per transcript, sorted by
// thread id, the kind from the meta file or the title; only regular files are read.
TEST_F(Subagents, SubagentFilesAreFoundUnderTheConfigurationFolder)
{
    auto window = open<Built<StreamFeatures>>();
    SubagentController &subagents = window->subagents;
    const QString project = TestEnvironment::scratchHome() + u"/work/my_app.v2 beta"_s;
    const std::optional<QString> folder = subagents.subagentsDirectory(u"s1"_s, project);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder,
        qEnvironmentVariable("CLAUDE_CONFIG_DIR") + u"/projects/"_s + PathText::encodedClaudeProjectFolderName(project)
            + u"/s1/subagents"_s);
    EXPECT_FALSE(subagents.subagentsDirectory(u"../s1"_s, project)) << "a session id never leaves the folder";

    writeTranscript(*folder + u"/agent-b1.jsonl"_s);
    writeTranscript(*folder + u"/agent-a2.jsonl"_s);
    TestEnvironment::writeFile(
        *folder + u"/agent-a2.meta.json"_s, R"({"agentType":"  explorer ","description":"Survey the notes"})");
    writeTranscript(*folder + u"/agent-.jsonl"_s);
    writeTranscript(*folder + u"/worker.jsonl"_s);
    TestEnvironment::writeFile(*folder + u"/notes.txt"_s, "not a transcript");
    // FIFOs under a meta file's and a transcript's name: read as missing, never waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(*folder + u"/agent-b1.meta.json"_s).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(*folder + u"/agent-c3.jsonl"_s).constData(), 0600), 0);

    const QList<LiveSubagentHandle> handles
        = settledAnswer(subagents, [&] { return subagents.liveSubagentHandles(u"s1"_s, project); });
    QStringList ids;
    for (const LiveSubagentHandle &handle : handles)
        ids.append(handle.threadID);
    EXPECT_EQ(ids, (QStringList{ u"s1::subagent::a2"_s, u"s1::subagent::b1"_s, u"s1::subagent::worker"_s }));
    EXPECT_EQ(handles.at(0).agentType, u"explorer"_s);
    EXPECT_EQ(subagents.subagentMetaSnapshot(handles.at(0).transcriptPath)->description, u"Survey the notes"_s);
    EXPECT_EQ(handles.at(1).agentType, u"agent"_s);
    EXPECT_FALSE(handles.at(1).discoveredThreadID);
}

// The first card of a subagent gives it a nickname and colour of its own among its siblings and
// saves them; later calls keep them; a stored nickname keeps its name and only gains a colour.
TEST_F(Subagents, SubagentIdentityIsAssignedOnceAndKept)
{
    auto window = open<Built<StreamFeatures>>();
    SubagentController &subagents = window->subagents;
    ThreadMetadataEntry named;
    named.agentNickname = u"Juniper"_s;
    window->metadata.updateEntries({ { u"s1::subagent::c"_s, named } });

    const ThreadMetadataEntry first = subagents.ensureSubagentIdentity(u"s1::subagent::a"_s);
    ASSERT_TRUE(first.agentNickname && first.agentColorIndex);
    EXPECT_EQ(subagents.ensureSubagentIdentity(u"s1::subagent::a"_s), first);
    const ThreadMetadataEntry second = subagents.ensureSubagentIdentity(u"s1::subagent::b"_s);
    EXPECT_NE(second.agentNickname, first.agentNickname);
    EXPECT_NE(second.agentColorIndex, first.agentColorIndex);
    const ThreadMetadataEntry kept = subagents.ensureSubagentIdentity(u"s1::subagent::c"_s);
    EXPECT_EQ(kept.agentNickname, u"Juniper"_s);
    EXPECT_TRUE(kept.agentColorIndex);
    SerialFileWriter::flushAll();
    const ThreadMetadataStore saved = ProductionPorts::threadMetadataFile()->load();
    EXPECT_EQ(saved.threads.value(u"s1::subagent::a"_s), first);
    EXPECT_EQ(saved.threads.value(u"s1::subagent::c"_s), kept);
}

// The files are read on a worker: while a transcript's read is held there, the GUI thread goes on
// turning its event loop and the queries answer at once with what has been read so far (nothing);
// once the read lands the snapshot is known and the views are told. A FIFO under the meta file's
// name is passed over on the worker too. A read under way when the caches are dropped is dropped
// with them.
TEST_F(Subagents, SubagentFilesAreReadOffTheGuiThread)
{
    auto window = open<Built<StreamFeatures>>();
    SubagentController &subagents = window->subagents;
    const QString project = TestEnvironment::scratchHome() + u"/work/app"_s;
    const QString folder = *subagents.subagentsDirectory(u"s1"_s, project);
    const QString transcript = writeTranscript(folder + u"/agent-a1.jsonl"_s,
        R"({"type":"assistant","message":{"model":"claude-haiku-4-5","content":[{"type":"tool_use","name":"Read","input":{}}]}})"
        "\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"/agent-a1.meta.json"_s).constData(), 0600), 0);
    const QDateTime modified = QFileInfo(transcript).lastModified().toUTC();

    std::counting_semaphore<8> release(0);
    std::atomic_int held = 0;
    subagents.files().setReadFunction([&](const QString &path, const std::optional<SubagentFileFacts> &known) {
        ++held;
        release.acquire();
        return SubagentFileReader::readFacts(path, known);
    });
    const auto releaseAll = qScopeGuard([&] { release.release(8); });

    EXPECT_FALSE(subagents.subagentTranscriptSnapshot(transcript, modified)) << "nothing is read on the GUI thread";
    ASSERT_TRUE(waitUntil([&] { return held.load() == 1; }));
    bool turned = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { turned = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_TRUE(subagents.files().isReading());
    EXPECT_FALSE(subagents.subagentTranscriptSnapshot(transcript, modified));

    QSignalSpy read(&subagents.files(), &SubagentFileReader::filesRead);
    release.release();
    ASSERT_TRUE(readsLanded(subagents));
    EXPECT_EQ(read.count(), 1);
    const std::optional<SubagentTranscriptSnapshot> snapshot
        = subagents.subagentTranscriptSnapshot(transcript, modified);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->model, u"claude-haiku-4-5"_s);
    EXPECT_FALSE(snapshot->isCompleted);
    EXPECT_FALSE(subagents.subagentMetaSnapshot(transcript)) << "the FIFO is no meta file";
    EXPECT_EQ(subagents.subagentAgentType(transcript, std::nullopt), u"agent"_s);
    EXPECT_FALSE(subagents.files().isReading()) << "what was read serves the same modification again";

    // Dropped caches: the answer of the read under way is dropped too.
    EXPECT_TRUE(subagents.files().recheckedFacts(transcript));
    ASSERT_TRUE(waitUntil([&] { return held.load() == 2; }));
    subagents.clearCaches();
    release.release();
    ASSERT_TRUE(readsLanded(subagents));
    EXPECT_EQ(read.count(), 1);
    EXPECT_FALSE(subagents.subagentTranscriptSnapshot(transcript, modified));
}
