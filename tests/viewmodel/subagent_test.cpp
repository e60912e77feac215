#include "model/path_text.h"
#include "platform/serial_file_writer.h"
#include "qt_test_printers.h"
#include "thread_list_fixture.h"
#include "viewmodel/subagents/subagent_controller.h"

#include <sys/stat.h>

namespace {

QString writeTranscript(const QString &path, const QByteArray &content = "{\"type\":\"user\"}\n")
{
    return TestEnvironment::writeFile(path, content);
}

} // namespace

// Files of the subagents folder of a session whose thread is not listed: found under the CLI's
// configuration folder with the CLI's folder-name encoding; one handle per transcript, sorted by
// thread id, the kind from the meta file or the title; only regular files are read.
TEST_F(ThreadListWindow, SubagentFilesAreFoundUnderTheConfigurationFolder)
{
    auto window = openWindow();
    SubagentController &subagents = window->subagentController();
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

    const QList<LiveSubagentHandle> handles = subagents.liveSubagentHandles(u"s1"_s, project);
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
TEST_F(ThreadListWindow, SubagentIdentityIsAssignedOnceAndKept)
{
    auto window = openWindow();
    SubagentController &subagents = window->subagentController();
    ThreadMetadataEntry named;
    named.agentNickname = u"Juniper"_s;
    window->metadataFeature().updateEntries({ { u"s1::subagent::c"_s, named } });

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
