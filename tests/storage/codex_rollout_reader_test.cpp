#include "model/json_date.h"
#include "storage/codex_model_catalog.h"
#include "storage/detail/codex_rollout_reader.h"
#include "storage/thread_message_loader.h"
#include "storage_test_support.h"
#include "test_environment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

QByteArray line(const QJsonObject &record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

QString at(int second)
{
    return u"2026-01-31T09:00:%1.250Z"_s.arg(second, 2, 10, QChar(u'0'));
}

QDateTime time(int second)
{
    return *JsonDate::fromIso8601(at(second));
}

QByteArray item(int second, const QJsonObject &payload)
{
    return line({ { "timestamp"_L1, at(second) }, { "type"_L1, "response_item"_L1 }, { "payload"_L1, payload } });
}

QByteArray message(int second, const QString &role, const QString &text, const QJsonObject &extra = {})
{
    QJsonObject payload{ { "type"_L1, "message"_L1 }, { "role"_L1, role },
        { "content"_L1, QJsonArray{ QJsonObject{ { "type"_L1, "input_text"_L1 }, { "text"_L1, text } } } } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        payload.insert(it.key(), it.value());
    return item(second, payload);
}

QByteArray reasoning(int second, const QString &summary)
{
    return item(second,
        { { "type"_L1, "reasoning"_L1 },
            { "summary"_L1, QJsonArray{ QJsonObject{ { "type"_L1, "summary_text"_L1 }, { "text"_L1, summary } } } } });
}

QByteArray commentary(int second, const QString &text)
{
    return message(second, u"assistant"_s, text, { { "phase"_L1, "commentary"_L1 } });
}

QByteArray turnContext(const QJsonObject &payload)
{
    return line({ { "timestamp"_L1, at(0) }, { "type"_L1, "turn_context"_L1 }, { "payload"_L1, payload } });
}

const QString pngDataURL = u"data:image/png;base64,iVBORw0KGgo="_s;

ClaudeThreadSummary codexThread(const QByteArray &content, qint64 messageCount = 1)
{
    ClaudeThreadSummary thread;
    thread.id = u"T"_s;
    thread.sessionID = u"T"_s;
    thread.provider = AIProvider::Codex;
    thread.messageCount = messageCount;
    thread.transcriptPath = TestEnvironment::writeFile(
        TestEnvironment::scratchHome() + u"/.codex/sessions/2026/01/31/rollout-2026-01-31T09-00-00-T.jsonl"_s, content);
    return thread;
}

QList<ChatMessage> load(
    const QByteArray &content, ThreadMessageLoadOptions options = ThreadMessageLoadOptions::complete())
{
    const auto result = loadCodexRollout(codexThread(content), options);
    EXPECT_EQ(result.cliContextInputTokens, std::nullopt);
    EXPECT_TRUE(result.transcriptRunRecords.isEmpty());
    return result.messages;
}

QStringList ids(const QList<ChatMessage> &messages)
{
    QStringList result;
    for (const ChatMessage &message : messages)
        result.append(message.id);
    return result;
}

} // namespace

TEST(CodexRolloutReader, UserAndAnswerArePlainMessages)
{
    const auto messages = load(message(1, u"user"_s, u"  say hi  "_s) + message(2, u"assistant"_s, u"Hi!"_s));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(ids(messages), (QStringList{ u"T-codex-0"_s, u"T-codex-1"_s }));
    EXPECT_EQ(messages[0].role, ChatMessage::Role::User);
    EXPECT_EQ(messages[0].text, u"say hi"_s);
    EXPECT_EQ(messages[0].timestamp, time(1));
    EXPECT_EQ(messages[1].role, ChatMessage::Role::Assistant);
    EXPECT_TRUE(std::holds_alternative<ChatMessage::Plain>(messages[1].displayKind));
}

TEST(CodexRolloutReader, ReasoningAndCommentaryFoldIntoOneRun)
{
    const auto messages = load(message(1, u"user"_s, u"fix it"_s) + reasoning(2, u"Reading the code"_s)
        + reasoning(3, u"Found it"_s) + commentary(4, u"  Patching now  "_s) + message(9, u"assistant"_s, u"Fixed."_s));
    ASSERT_EQ(messages.size(), 2);
    const ChatMessage &runMessage = messages[1];
    EXPECT_EQ(runMessage.id, u"T-codex-1"_s);
    EXPECT_EQ(runMessage.text, u"Fixed."_s);
    EXPECT_EQ(runMessage.timestamp, time(9));
    const AgentRunRecord *run = runMessage.agentRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->id, u"T-codex-1"_s);
    EXPECT_EQ(run->messageID, u"T-codex-1"_s);
    EXPECT_EQ(run->runID, u"T-codex-run-1"_s);
    EXPECT_EQ(run->finalSummary, u"Fixed."_s);
    EXPECT_EQ(run->startedAt, time(2));
    EXPECT_EQ(run->finishedAt, time(9));
    EXPECT_EQ(run->durationSeconds, 7.0);
    EXPECT_EQ(run->modelProvider, AIProvider::Codex);
    EXPECT_EQ(run->activityHistory, (QList{ AgentActivityLabel::Thinking, AgentActivityLabel::Summarizing }));
    QStringList entries;
    for (const AgentRunLogEntry &entry : run->logEntries) {
        entries.append(entry.id + u' ' + entry.text);
        EXPECT_EQ(entry.kind, AgentRunLogKind::AssistantText);
    }
    EXPECT_EQ(entries,
        (QStringList{ u"T-codex-thinking-1-0 Reading the code"_s, u"T-codex-thinking-1-1 Found it"_s,
            u"T-codex-commentary-1-2 Patching now"_s }));
}

TEST(CodexRolloutReader, RunCutOffByTheEndOfTheFile)
{
    const auto messages = load(message(1, u"user"_s, u"go"_s) + reasoning(2, u"a"_s) + reasoning(5, u"b"_s));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].text, QString());
    EXPECT_EQ(messages[1].timestamp, time(5));
    ASSERT_TRUE(messages[1].agentRun());
    EXPECT_EQ(messages[1].agentRun()->status, AgentRunStatus::Completed);
}

TEST(CodexRolloutReader, ToolImagesWithoutReasoningGoOnTheAnswer)
{
    const QJsonObject output{ { "type"_L1, "function_call_output"_L1 }, { "call_id"_L1, "call_1"_L1 },
        { "output"_L1, QJsonArray{ QJsonObject{ { "type"_L1, "input_image"_L1 }, { "image_url"_L1, pngDataURL } } } } };
    const auto messages = load(item(3, output) + message(4, u"assistant"_s, u"Here is the chart."_s));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, u"Here is the chart."_s);
    EXPECT_EQ(messages[0].timestamp, time(4));
    EXPECT_FALSE(messages[0].agentRun());
    ASSERT_EQ(messages[0].attachmentPaths.size(), 1);
    EXPECT_TRUE(QFileInfo(messages[0].attachmentPaths[0]).isFile());
}

TEST(CodexRolloutReader, ImagesAreWrittenOnceAcrossReadings)
{
    const QJsonObject userImage{ { "type"_L1, "input_image"_L1 }, { "image_url"_L1, pngDataURL } };
    const QJsonObject output{ { "type"_L1, "function_call_output"_L1 }, { "call_id"_L1, "call_1"_L1 },
        { "output"_L1, QJsonArray{ QJsonObject{ { "type"_L1, "input_image"_L1 }, { "image_url"_L1, pngDataURL } } } } };
    const QString prompt = u"<image path=\"/w/shot.png\"></image> what is this?"_s;
    const QJsonArray content{ QJsonObject{ { "type"_L1, "input_text"_L1 }, { "text"_L1, prompt } }, userImage };
    const QByteArray rollout = message(1, u"user"_s, prompt, { { "id"_L1, "msg_1"_L1 }, { "content"_L1, content } })
        + item(3, output) + message(4, u"assistant"_s, u"A chart."_s);
    const auto attachments = [&] {
        QStringList paths;
        for (const ChatMessage &read : load(rollout))
            paths += read.attachmentPaths;
        return paths;
    };

    const QStringList first = attachments();
    ASSERT_EQ(first.size(), 2) << first.join(u' ').toStdString();
    // Stamp both files with an old time: a second reading that wrote them again would change it.
    const QDateTime stamped = QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);
    for (const QString &path : first) {
        EXPECT_TRUE(path.endsWith(u".png"_s)) << path.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamped, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(attachments(), first);
    for (const QString &path : first)
        EXPECT_EQ(QFileInfo(path).lastModified().toUTC(), stamped) << path.toStdString();
}

TEST(CodexRolloutReader, TurnContextLabelsRunsAndMessages)
{
    const auto messages = load(reasoning(1, u"early"_s) + message(2, u"user"_s, u"first"_s)
        + turnContext({ { "model"_L1, "gpt-5.5"_L1 }, { "effort"_L1, "max"_L1 } }) + reasoning(3, u"think"_s)
        + turnContext({ { "model"_L1, "my-model"_L1 },
            { "collaboration_mode"_L1,
                QJsonObject{ { "settings"_L1, QJsonObject{ { "reasoning_effort"_L1, "xhigh"_L1 } } } } } })
        + message(4, u"user"_s, u"second"_s)
        + turnContext({ { "effort"_L1, QJsonValue::Null }, { "reasoning_effort"_L1, "high"_L1 },
            { "collaboration_mode"_L1,
                QJsonObject{ { "settings"_L1, QJsonObject{ { "model"_L1, "gpt-6-sol"_L1 } } } } } })
        + message(5, u"user"_s, u"third"_s));
    ASSERT_EQ(messages.size(), 5);
    // A run before any turn context carries no effort.
    ASSERT_TRUE(messages[0].agentRun());
    EXPECT_EQ(messages[0].agentRun()->reasoningLabel, std::nullopt);
    EXPECT_EQ(messages[0].agentRun()->reasoningTint, std::nullopt);
    EXPECT_EQ(messages[1].reasoningEffort, std::nullopt);
    // The turn context closes the pending run under the effort it ran with.
    ASSERT_TRUE(messages[2].agentRun());
    EXPECT_EQ(messages[2].agentRun()->reasoningLabel, u"Max"_s);
    EXPECT_EQ(messages[2].agentRun()->reasoningTint, u"purple"_s);
    EXPECT_EQ(messages[2].agentRun()->modelLabel, u"GPT-5.5"_s);
    EXPECT_EQ(messages[2].modelLabel, u"GPT-5.5"_s);
    EXPECT_EQ(messages[3].reasoningEffort, ClaudeEffort::Xhigh);
    EXPECT_EQ(messages[3].modelLabel, u"my-model"_s);
    // A present effort key decides even when null.
    EXPECT_EQ(messages[4].reasoningEffort, std::nullopt);
    EXPECT_EQ(messages[4].modelLabel, u"GPT-6-Sol"_s);
}

TEST(CodexRolloutReader, ItemsThatAddNothing)
{
    const auto messages = load(reasoning(1, u"pending"_s)
        + message(2, u"user"_s, u"\n<environment_context><cwd>/w</cwd></environment_context>"_s)
        + message(3, u"developer"_s, u"rules"_s) + commentary(4, u"   "_s)
        + item(5, { { "type"_L1, "reasoning"_L1 }, { "summary"_L1, QJsonArray() }, { "text"_L1, " "_L1 } })
        + item(6, { { "type"_L1, "function_call"_L1 }, { "name"_L1, "exec_command"_L1 } })
        + message(7, u"assistant"_s, u"Answer."_s));
    // The injected context and the developer message left the run pending; the answer closed it.
    ASSERT_EQ(messages.size(), 1);
    ASSERT_TRUE(messages[0].agentRun());
    EXPECT_EQ(messages[0].agentRun()->logEntries.size(), 1);
    EXPECT_EQ(messages[0].text, u"Answer."_s);
}

TEST(CodexRolloutReader, EmptyUserMessageClosesTheRun)
{
    const auto messages = load(reasoning(1, u"pending"_s) + message(2, u"user"_s, u"  "_s) + reasoning(3, u"next"_s));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].agentRun()->logEntries.size(), 1);
    EXPECT_EQ(messages[1].id, u"T-codex-1"_s);
}

TEST(CodexRolloutReader, ReasoningTextSources)
{
    const auto text = [](const char *json) { return codexReasoningText(jsonObject(json)); };
    EXPECT_EQ(text(R"({"summary":[],"content":[{"text":" from content "}],"text":"t"})"), u"from content"_s);
    EXPECT_EQ(text(R"({"summary":[{"text":"a"},{"text":"b"}],"content":[{"text":"c"}]})"), u"a\nb"_s);
    EXPECT_EQ(text(R"({"summary":[{"text":" "}],"text":" plain "})"), u"plain"_s);
    EXPECT_EQ(text(R"({"summary":"x"})"), QString());
}

TEST(CodexRolloutReader, HandoffAndUserScaffolding)
{
    const QString handoff = u"<corvane_conversation_handoff>\n<source-thread-id>X</source-thread-id>\nearlier\n"
                            "</corvane_conversation_handoff>"_s;
    const auto messages = load(message(1, u"user"_s, handoff + u"\n\n  go on  "_s)
        + message(2, u"user"_s, handoff + u"   "_s)
        + message(3, u"user"_s,
            u"<corvane-gauntlet-loop>\nloop\n</corvane-gauntlet-loop>\n\nUser goal:\nship\n\nAttached files:\n/w/a.txt"_s));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].text, u"go on"_s);
    EXPECT_EQ(messages[1].text, handoff);
    EXPECT_EQ(messages[2].text, u"ship"_s);
    EXPECT_EQ(messages[2].executionMode, ChatExecutionMode::Gauntlet);
    EXPECT_EQ(messages[2].attachmentPaths, QStringList{ u"/w/a.txt"_s });
}

TEST(CodexRolloutReader, LineEndingsAndThePrefilter)
{
    QByteArray content = message(1, u"user"_s, u"one"_s);
    content.replace("\n", "\r\n");
    // The type named only after 512 bytes: the line is skipped undecoded.
    const QJsonObject late{ { "a_padding"_L1, QString(600, u'p') },
        { "payload"_L1,
            QJsonObject{ { "type"_L1, "message"_L1 }, { "role"_L1, "user"_L1 },
                { "content"_L1, QJsonArray{ QJsonObject{ { "text"_L1, "late"_L1 } } } } } },
        { "type"_L1, "response_item"_L1 } };
    content += line(late);
    content += message(2, u"assistant"_s, u"two"_s).chopped(1);
    const auto messages = load(content);
    QStringList texts;
    for (const ChatMessage &message : messages)
        texts.append(message.text);
    EXPECT_EQ(texts, (QStringList{ u"one"_s, u"two"_s }));
}

TEST(CodexRolloutReader, HistoryWindowKeepsNumbering)
{
    QByteArray content;
    for (int index = 0; index < 4; ++index)
        content += message(index, u"user"_s, u"m%1"_s.arg(index));
    ThreadMessageLoadOptions options = ThreadMessageLoadOptions::complete();
    options.messageLimit = 3;
    options.messageTrimBatch = 2;
    EXPECT_EQ(ids(load(content, options)), (QStringList{ u"T-codex-2"_s, u"T-codex-3"_s }));
}

TEST(CodexRolloutReader, TailWindowOfAtLeastTwelveMiB)
{
    const QByteArray filler = line({ { "timestamp"_L1, at(0) }, { "type"_L1, "event_msg"_L1 },
        { "payload"_L1, QJsonObject{ { "type"_L1, "token_count"_L1 }, { "pad"_L1, QString(4000, u'x') } } } });
    QByteArray early = message(1, u"user"_s, u"early"_s);
    QByteArray content = early;
    while (content.size() < 20 * 1024 * 1024)
        content += filler;
    const QByteArray late = message(2, u"user"_s, u"late"_s);

    ThreadMessageLoadOptions options = ThreadMessageLoadOptions::liveReload(); // a 4 MiB tail
    EXPECT_EQ(loadCodexRollout(codexThread(content + late), options).messages.size(), 1);

    // A tail with nothing to show falls back to the whole file for a thread known to have messages.
    const auto whole = loadCodexRollout(codexThread(content, 1), options).messages;
    ASSERT_EQ(whole.size(), 1);
    EXPECT_EQ(whole[0].text, u"early"_s);
    EXPECT_TRUE(loadCodexRollout(codexThread(content, 0), options).messages.isEmpty());

    // The window begins exactly 12 MiB before the end, at the start of a whole line, which is
    // still taken to be cut and dropped.
    const QByteArray middle = message(3, u"user"_s, u"middle"_s);
    const QByteArray window = middle + QByteArray(12 * 1024 * 1024 - middle.size() - late.size(), '\n') + late;
    const auto tail = loadCodexRollout(codexThread(early + window, 0), options).messages;
    ASSERT_EQ(tail.size(), 1);
    EXPECT_EQ(tail[0].text, u"late"_s);
}

TEST(CodexModelCatalog, Labels)
{
    EXPECT_EQ(codexModelLabel(u"gpt-5.5"_s), u"GPT-5.5"_s);
    EXPECT_EQ(codexModelLabel(u"gpt-6.1-terra"_s), u"GPT-6.1-Terra"_s);
    EXPECT_EQ(codexModelLabel(u" gpt-5.5"_s), u" gpt-5.5"_s);
    EXPECT_EQ(codexModelCatalog().size(), 9);
}
