// A search is no edit: the real, pinned CLI runs Grep in content mode (its result object carries
// the matching lines as "content") and then writes a file; the stream and the transcript it wrote
// must both name the written file alone.

#include "agents/claude/detail/stream_json_parser.h"
#include "corpus_fixture.h"
#include "peers_test_support.h"
#include "qt_test_printers.h"
#include "storage/thread_listing.h"
#include "storage/thread_message_loader.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

QJsonObject toolCall(const QString &name, const QJsonObject &input)
{
    return { { u"content"_s,
        QJsonArray{ QJsonObject{ { u"type"_s, u"tool_use"_s }, { u"name"_s, name }, { u"input"_s, input } } } } };
}

class ReadOnlyToolsLive : public AgentCliTest
{
protected:
    ReadOnlyToolsLive()
        : AgentCliTest(AgentCli::Claude, MockServer::Api::Anthropic)
    { }
};

} // namespace

TEST_F(ReadOnlyToolsLive, AContentSearchIsNoEditedFile)
{
    TestEnvironment::writeFile(m_work + u"/src/a.txt"_s, "a needle\nb\nanother needle\n");
    const QJsonArray replies{
        toolCall(
            u"Grep"_s, { { u"pattern"_s, u"needle"_s }, { u"path"_s, u"src"_s }, { u"output_mode"_s, u"content"_s } }),
        toolCall(u"Write"_s, { { u"file_path"_s, u"{cwd}/notes.txt"_s }, { u"content"_s, u"two needles\n"_s } }),
        QJsonObject{
            { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, u"Noted."_s } } } } },
    };
    ASSERT_TRUE(startMock({ .scenario = u"script"_s, .script = { { u"replies"_s, replies } } }));
    const CliRunResult run = this->run({ u"--verbose"_s, u"-p"_s, u"--output-format"_s, u"stream-json"_s, u"--tools"_s,
                                           u"Grep,Write"_s, u"--permission-mode"_s, u"acceptEdits"_s },
        CliEnvironment::claude(m_folders, *m_mock), "count the needles");
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    ASSERT_EQ(run.transcripts.size(), 1);
    const QString written = m_work + u"/notes.txt"_s;
    ASSERT_TRUE(QFile::exists(written));

    // The search's result as this CLI records it.
    const QList<QJsonObject> records = CliRunner::readJsonLines(run.transcripts.first());
    const bool searched = std::any_of(records.cbegin(), records.cend(), [](const QJsonObject &record) {
        const QJsonObject result = record.value("toolUseResult"_L1).toObject();
        return result.value("mode"_L1) == "content"_L1 && result.value("content"_L1).toString().contains("needle"_L1);
    });
    ASSERT_TRUE(searched) << "no Grep result in content mode in " << run.transcripts.first().toStdString();

    QStringList streamed;
    AttemptCapture capture;
    const EventHandler onEvent = [&](const StreamingEvent &event) {
        if (const auto *edited = event.as<StreamingEvent::FileEdited>())
            streamed.append(edited->edit.path);
    };
    for (const QByteArray &line : run.stdoutLines)
        parseStreamLine(line, StreamOutputMode::StreamJson, onEvent, capture, QUuid::createUuid());
    EXPECT_EQ(streamed, QStringList{ written });

    const QList<ClaudeThreadFolder> folders = ClaudeStorageService::loadThreadSummaries();
    const ClaudeThreadSummary &thread = corpusThread(folders, QFileInfo(run.transcripts.first()).completeBaseName());
    const ThreadMessagesLoadResult loaded
        = ClaudeStorageService::loadThreadMessages(thread, ClaudeStorageService::ThreadMessageLoadOptions::complete());
    QStringList edited;
    for (const AgentRunRecord &record : loaded.transcriptRunRecords) {
        for (const AgentRunEditedFile &file : record.editedFiles)
            edited.append(file.path);
    }
    EXPECT_EQ(edited, QStringList{ written });
}
