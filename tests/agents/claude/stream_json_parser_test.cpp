#include "agents/claude/detail/stream_json_parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

// Feeds lines to one attempt and keeps its events as debug text.
class Attempt
{
public:
    explicit Attempt(StreamOutputMode mode = StreamOutputMode::StreamJsonWithPartialMessages)
        : m_mode(mode)
    { }

    QStringList out(const QString &line) { return outBytes(line.toUtf8()); }
    QStringList outBytes(const QByteArray &line)
    {
        QStringList events;
        parseStreamLine(
            line, m_mode, [&](const StreamingEvent &event) { events.append(event.debugText()); }, capture, runID);
        return events;
    }
    QStringList err(const QString &line)
    {
        QStringList events;
        handleStderrLine(
            line.toUtf8(), capture, [&](const StreamingEvent &event) { events.append(event.debugText()); });
        return events;
    }

    AttemptCapture capture;
    QUuid runID = QUuid::createUuid();

private:
    StreamOutputMode m_mode;
};

// The debug text of an event with one text: its kind and the text, as a JSON array.
QString debugEvent(const QString &kind, const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{ kind, text }).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(StreamJsonParser, LinesThatAreNotObjectsAreOnlyStdoutLines)
{
    Attempt attempt;
    EXPECT_EQ(attempt.out(u"  \t "_s), QStringList());
    EXPECT_EQ(attempt.out(u"  plain text  "_s), QStringList{ uR"(["stdoutLine","plain text"])"_s });
    EXPECT_EQ(attempt.out(u"[1,2]"_s), QStringList{ uR"(["stdoutLine","[1,2]"])"_s });
    EXPECT_EQ(attempt.out(uR"("bare")"_s), QStringList{ uR"(["stdoutLine","\"bare\""])"_s });
}

TEST(StreamJsonParser, TextModeBuildsTheResultLineByLine)
{
    Attempt attempt(StreamOutputMode::Text);
    EXPECT_EQ(
        attempt.out(u" first "_s), (QStringList{ uR"(["stdoutLine","first"])"_s, uR"(["assistantDelta","first"])"_s }));
    EXPECT_EQ(attempt.out(u"second"_s),
        (QStringList{ uR"(["stdoutLine","second"])"_s, uR"(["assistantDelta","\nsecond"])"_s }));
    EXPECT_EQ(attempt.capture.resultText(), u"first\nsecond"_s);
}

TEST(StreamJsonParser, SessionIDIsAnnouncedOnlyWhenItChanges)
{
    Attempt attempt;
    const QString line = uR"({"type":"system","subtype":"status","session_id":"s-1"})"_s;
    EXPECT_EQ(
        attempt.out(line), (QStringList{ uR"(["jsonEvent","system","Thinking"])"_s, uR"(["sessionID","s-1"])"_s }));
    EXPECT_EQ(attempt.out(line), QStringList{ uR"(["jsonEvent","system","Thinking"])"_s });
    EXPECT_EQ(attempt.out(uR"({"sessionId":"s-2"})"_s),
        (QStringList{ uR"(["jsonEvent","event","Thinking"])"_s, uR"(["sessionID","s-2"])"_s }));
}

TEST(StreamJsonParser, QuietSystemLinesGiveNoEvents)
{
    Attempt attempt;
    for (const char *subtype : { "thinking_tokens", "task_progress", "task_updated", "hook_started", "hook_progress",
             "hook_response", "task_started", "task_notification", "background_tasks_changed" }) {
        const QString line = uR"({"type":"system","subtype":"%1","session_id":"s"})"_s.arg(QLatin1StringView(subtype));
        EXPECT_EQ(attempt.out(line), QStringList()) << subtype;
    }
    EXPECT_FALSE(attempt.capture.sawBackgroundTask());
    EXPECT_EQ(attempt.capture.sessionID(), std::nullopt);
}

TEST(StreamJsonParser, ApiRetrySummaryAndRepeatedAuthenticationRejection)
{
    Attempt attempt;
    EXPECT_EQ(attempt.out(uR"({"type":"system","subtype":"api_retry"})"_s),
        QStringList{ u"[\"jsonEvent\",\"api_retry\",\"Can't reach the API, retrying (0 of 0)\"]"_s });
    EXPECT_EQ(attempt.out(uR"({"type":"system","subtype":"api_retry","error_status":400,"attempt":5,"max_retries":9,
                              "error":"%1 bad"})"_s),
        QStringList{ u"[\"jsonEvent\",\"api_retry\",\"API error 400 (%1 bad), retrying (5 of 9)\"]"_s });
    EXPECT_EQ(attempt
                  .out(uR"({"type":"system","subtype":"api_retry","error_status":401,"attempt":1,"max_retries":3,
                              "error":"authentication_error"})"_s)
                  .size(),
        1);

    const QStringList second = attempt.out(uR"({"type":"system","subtype":"api_retry","error_status":401,"attempt":2,
                                                "max_retries":3,"error":"authentication_error"})"_s);
    const QString reason = u"Failed to authenticate. API error 401: the API rejected the credentials "
                           u"(authentication_error). Check your API key in Settings."_s;
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second.at(1), uR"(["failed","%1"])"_s.arg(reason));
    EXPECT_EQ(attempt.capture.errorOutput(), reason);
}

// A retry takes back what the message it broke off had streamed; a retry after a message that ended
// (a tool call, say) or before any text takes back nothing.
TEST(StreamJsonParser, ARetryTakesBackTheTextOfTheMessageItBrokeOff)
{
    const QString start = uR"({"type":"stream_event","event":{"type":"message_start"}})"_s;
    const auto delta = [](const QString &text) {
        return uR"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"%1"}}})"_s
            .arg(text);
    };
    const QString stop = uR"({"type":"stream_event","event":{"type":"message_stop"}})"_s;
    const QString ended
        = uR"({"type":"stream_event","event":{"type":"message_delta","delta":{"stop_reason":"tool_use"}}})"_s;
    const QString retry = uR"({"type":"system","subtype":"api_retry","attempt":1,"max_retries":1})"_s;
    const QString summary = u"Can't reach the API, retrying (1 of 1)"_s;

    Attempt broken;
    broken.out(start);
    broken.out(delta(u"Hel"_s));
    broken.out(delta(u"lo wo"_s));
    broken.out(stop); // the CLI closes the broken message itself
    EXPECT_EQ(broken.out(retry), QStringList{ uR"(["jsonEvent","api_retry","%1","Hello wo"])"_s.arg(summary) });
    EXPECT_EQ(broken.capture.assistantText(), QString());
    broken.out(start);
    broken.out(delta(u"Hello world"_s));
    EXPECT_EQ(broken.capture.assistantText(), u"Hello world"_s);

    Attempt finished;
    finished.out(start);
    finished.out(delta(u"Let me look."_s));
    finished.out(ended);
    finished.out(stop);
    EXPECT_EQ(finished.out(retry), QStringList{ uR"(["jsonEvent","api_retry","%1"])"_s.arg(summary) });
    EXPECT_EQ(finished.capture.assistantText(), u"Let me look."_s);

    Attempt silent;
    silent.out(start);
    EXPECT_EQ(silent.out(retry), QStringList{ uR"(["jsonEvent","api_retry","%1"])"_s.arg(summary) });
}

TEST(StreamJsonParser, BackgroundTasksRequireABackgroundedTopLevelStart)
{
    Attempt attempt;
    attempt.out(uR"({"type":"system","subtype":"task_started","task_id":"t1"})"_s);
    attempt.out(uR"({"type":"system","subtype":"task_started","task_id":"t2","is_backgrounded":true,
                     "owned_by_subagent":true})"_s);
    EXPECT_FALSE(attempt.capture.sawBackgroundTask());
    attempt.out(uR"({"type":"system","subtype":"task_started","task_id":"t3","is_backgrounded":1})"_s);
    EXPECT_TRUE(attempt.capture.sawBackgroundTask());
}

TEST(StreamJsonParser, TurnBoundariesFollowTheTopLevelTurn)
{
    const QString start = uR"({"type":"stream_event","event":{"type":"message_start"}})"_s;
    const QString endTurn
        = uR"({"type":"stream_event","event":{"type":"message_delta","delta":{"stop_reason":"end_turn"}}})"_s;
    const QString stop = uR"({"type":"stream_event","event":{"type":"message_stop"}})"_s;
    const QString thinking = uR"(["jsonEvent","stream_event","Thinking"])"_s;

    Attempt quiet;
    EXPECT_EQ(quiet.out(stop), QStringList{ thinking }) << "a stop without end_turn is no boundary";
    quiet.out(endTurn);
    EXPECT_EQ(quiet.out(stop), QStringList{ thinking }) << "no background work: the turn ends silently";
    EXPECT_EQ(quiet.out(start), (QStringList{ uR"(["turnBoundary",null])"_s, thinking }));
    EXPECT_EQ(quiet.out(start), QStringList{ thinking });

    Attempt busy;
    busy.out(uR"({"type":"system","subtype":"task_started","task_id":"a","is_backgrounded":true,
                  "task_type":"local_agent","description":" Review "})"_s);
    busy.out(uR"({"type":"system","subtype":"task_started","task_id":"b","is_backgrounded":true,
                  "task_type":"local_agent"})"_s);
    busy.out(uR"({"type":"system","subtype":"background_tasks_changed","tasks":[{"task_type":"local_agent"},
                  {"task_type":"local_agent"}]})"_s);
    busy.out(endTurn);
    EXPECT_EQ(busy.out(stop), (QStringList{ uR"(["turnBoundary","Waiting for 2 background agents"])"_s, thinking }));
    busy.out(uR"({"type":"system","subtype":"task_notification","task_id":"a"})"_s);
    busy.out(uR"({"type":"system","subtype":"task_notification","task_id":"b"})"_s);
    busy.out(uR"({"type":"system","subtype":"task_notification","task_id":"unknown"})"_s);
    EXPECT_EQ(busy.out(start), (QStringList{ uR"(["turnBoundary","2 background agents finished"])"_s, thinking }));
}

TEST(StreamJsonParser, BackgroundWorkPhrases)
{
    EXPECT_EQ(backgroundWorkPhrase(1, false), u"background task"_s);
    EXPECT_EQ(backgroundWorkPhrase(3, true), u"3 background agents"_s);
    EXPECT_EQ(finishedBackgroundWorkSummary({}), std::nullopt);
    EXPECT_EQ(finishedBackgroundWorkSummary({ { u"Lint"_s, false } }), u"Background task finished: Lint"_s);
    EXPECT_EQ(finishedBackgroundWorkSummary({ { u"Review"_s, true } }), u"Background agent finished: Review"_s);
    EXPECT_EQ(finishedBackgroundWorkSummary({ { QString(), true } }), u"Background agent finished"_s);
    EXPECT_EQ(finishedBackgroundWorkSummary({ { u"a"_s, true }, { u"b"_s, false } }), u"2 background tasks finished"_s);
}

TEST(StreamJsonParser, AnEditsResultReportsTheFileAsTheCliReadItBeforeWriting)
{
    const QString huge = QString(StreamingEvent::FileEditSnapshot::byteLimit / 2 + 1, u'\u00e9'); // two bytes each
    const struct {
        const char *name;
        QString result;
        std::optional<QString> snapshot; // the first event's debug text, when it is a snapshot
    } cases[] = {
        { "earlier text", uR"({"type":"update","filePath":" /p/f.txt ","originalFile":"old\n","content":"new\n"})"_s,
            uR"(["fileEditSnapshot","/p/f.txt",true,"old\n",false])"_s },
        { "created file", uR"({"type":"create","filePath":"/p/n.txt","originalFile":null,"content":"x"})"_s,
            uR"(["fileEditSnapshot","/p/n.txt",false,null,false])"_s },
        { "too large", uR"({"filePath":"/p/big.txt","originalFile":")"_s + huge + uR"(","content":"x"})"_s,
            uR"(["fileEditSnapshot","/p/big.txt",true,null,true])"_s },
        { "not said", uR"({"filePath":"/p/f.txt","content":"x"})"_s, std::nullopt },
        { "null on an update", uR"({"type":"update","filePath":"/p/f.txt","originalFile":null,"content":"x"})"_s,
            std::nullopt },
        { "no path", uR"({"originalFile":"old","content":"x"})"_s, std::nullopt },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        Attempt attempt;
        const QStringList events
            = attempt.out(uR"({"type":"user","session_id":"s","tool_use_result":)"_s + test.result + u"}"_s);
        ASSERT_FALSE(events.isEmpty());
        if (test.snapshot) {
            EXPECT_EQ(events[0], *test.snapshot);
            EXPECT_TRUE(events.value(1).startsWith(uR"(["fileEdited",)"_s)) << events.value(1).toStdString();
        } else {
            EXPECT_FALSE(events[0].startsWith(uR"(["fileEditSnapshot")"_s)) << events[0].toStdString();
        }
    }
}

TEST(StreamJsonParser, SubagentLinesOnlyReportEditedFiles)
{
    Attempt attempt;
    const QString edit = uR"({"type":"user","parent_tool_use_id":"toolu_1","session_id":"s",
        "message":{"content":[{"type":"text","text":"hi"},{"type":"tool_use","id":"x","name":"Bash","input":{"command":"ls"}}]},
        "tool_use_result":{"filePath":"/p/f.txt","content":"a\nb"}})"_s;
    EXPECT_EQ(attempt.out(edit), QStringList{ uR"(["subagentFileEdited","/p/f.txt",2,0,"a\nb"])"_s });
    EXPECT_EQ(attempt.capture.sessionID(), std::nullopt);

    Attempt topLevel;
    const QStringList events = topLevel.out(QString(edit).replace(u"\"toolu_1\""_s, u"null"_s));
    EXPECT_TRUE(events.contains(uR"(["fileEdited","/p/f.txt",2,0,"a\nb"])"_s)) << events.join(u'\n').toStdString();
    EXPECT_TRUE(events.contains(uR"(["sessionID","s"])"_s));
}

TEST(StreamJsonParser, ResultLines)
{
    Attempt plain;
    EXPECT_EQ(plain.out(uR"({"type":"result","subtype":"success","is_error":false,"result":" done "})"_s),
        (QStringList{ uR"(["jsonEvent","result","Summarizing response"])"_s, uR"(["resultText","done"])"_s }));
    EXPECT_EQ(plain.capture.resultText(), u"done"_s);
    EXPECT_EQ(plain.capture.errorResultReason(), std::nullopt);

    Attempt background;
    background.out(uR"({"type":"system","subtype":"background_tasks_changed","tasks":[{"task_type":"local_bash"}]})"_s);
    EXPECT_EQ(background.out(uR"({"type":"result","result":"later"})"_s),
        QStringList{ uR"(["jsonEvent","result","Summarizing response"])"_s });
    EXPECT_EQ(background.capture.resultText(), u"later"_s);

    Attempt failed;
    const QStringList events = failed.out(
        uR"({"type":"result","subtype":"success","is_error":true,"error":{"type":"overloaded"},"result":"x"})"_s);
    EXPECT_EQ(events.last(), uR"(["failed","{\"type\":\"overloaded\"}"])"_s);
    EXPECT_EQ(failed.capture.errorResultReason(), uR"({"type":"overloaded"})"_s);
    EXPECT_EQ(failed.capture.errorOutput(), uR"({"type":"overloaded"})"_s);
    failed.out(uR"({"type":"result","is_error":false,"result":"recovered"})"_s);
    EXPECT_EQ(failed.capture.errorResultReason(), std::nullopt) << "the latest result decides";

    Attempt bare;
    EXPECT_EQ(bare.out(uR"({"type":"result","is_error":true})"_s).last(),
        uR"(["failed","Claude CLI returned an error result."])"_s);
}

// An error result explains itself by the CLI's own reasons when it gives any: the answer the model
// had finished is the result, never the reason the run failed.
TEST(StreamJsonParser, AnErrorResultGivesTheClisReasonsRatherThanTheAnswer)
{
    const struct {
        QString line;
        QString reason;
    } cases[] = {
        { uR"({"type":"result","is_error":true,"result":"Here is the answer.","errors":["auto_mode_unchecked: the command could not be checked"]})"_s,
            u"auto_mode_unchecked: the command could not be checked"_s },
        { uR"({"type":"result","is_error":true,"result":"Done.","errors":[{"message":"first"},"second"],"permission_denials":[{"tool_name":"Bash","tool_input":{"command":"rm -rf build"}},{"tool_name":"Write","tool_input":{"file_path":"/p/a.toml"}},{"tool_name":"Mystery"}]})"_s,
            u"first\nsecond\nPermission denied: Bash rm -rf build\nPermission denied: Write /p/a.toml\nPermission denied: Mystery"_s },
        { uR"({"type":"result","is_error":true,"result":"API Error: 529 overloaded","errors":[],"permission_denials":[]})"_s,
            u"API Error: 529 overloaded"_s },
    };
    for (const auto &c : cases) {
        Attempt attempt;
        EXPECT_EQ(attempt.out(c.line).last(), debugEvent(u"failed"_s, c.reason)) << c.line.toStdString();
        EXPECT_EQ(attempt.capture.errorResultReason(), c.reason) << c.line.toStdString();
        EXPECT_EQ(attempt.capture.errorOutput(), c.reason) << c.line.toStdString();
    }
}

// Bytes that are not UTF-8 inside a line are read as replacement characters: the answer is kept.
TEST(StreamJsonParser, ALineWithBytesThatAreNotUtf8IsReadLeniently)
{
    Attempt attempt;
    const QStringList events
        = attempt.outBytes(QByteArray(R"({"type":"result","subtype":"success","is_error":false,"result":"caf)")
            + QByteArray("\xe9 ol\xc3\xa9") + QByteArray(R"("})"));
    EXPECT_EQ(attempt.capture.resultText(), u"caf\uFFFD ol\u00E9"_s);
    EXPECT_EQ(events.last(), debugEvent(u"resultText"_s, u"caf\uFFFD ol\u00E9"_s));
}

TEST(StreamJsonParser, ErrorEventsFail)
{
    Attempt attempt;
    EXPECT_EQ(attempt.out(uR"({"type":"error","message":"boom"})"_s),
        (QStringList{ uR"(["jsonEvent","error","boom"])"_s, uR"(["failed","boom"])"_s }));
    EXPECT_EQ(attempt.out(uR"({"type":"error"})"_s).last(), uR"(["failed","Claude CLI emitted an error event."])"_s);
    EXPECT_EQ(attempt.capture.errorOutput(), u"boom\nClaude CLI emitted an error event."_s);
}

TEST(StreamJsonParser, StandardErrorLines)
{
    Attempt attempt;
    EXPECT_EQ(attempt.err(u"  "_s), QStringList());
    EXPECT_EQ(attempt.err(u"  warning: slow  "_s), QStringList{ uR"(["stderrLine","warning: slow"])"_s });
    EXPECT_EQ(attempt.err(u"Background tasks still running after 2h"_s),
        QStringList{
            uR"(["jsonEvent","subagent","Stopped background work still running long after the last reply"])"_s });
    EXPECT_EQ(attempt.capture.errorOutput(), u"warning: slow\nBackground tasks still running after 2h"_s);
}

// A shell command's line follows the command: asked for, it waits for approval (or runs, in a run
// that asks nothing); only its tool result finishes it, and a refused one never says it finished.
TEST(StreamJsonParser, ACommandsLineSaysItFinishedOnlyOnceItsResultArrived)
{
    const QString call = uR"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"toolu_7",
        "name":"Bash","input":{"command":" touch marker ","description":"Make it"}}]}})"_s;
    const auto result = [](const QString &isError, const QString &content) {
        return uR"({"type":"user","message":{"role":"user","content":[{"type":"tool_result",
            "tool_use_id":"toolu_7","is_error":%1,"content":%2}]}})"_s.arg(isError, content);
    };
    // The events about the command: its lines and the command itself.
    const auto commandEvents = [](const QStringList &events) {
        QStringList kept;
        for (const QString &event : events) {
            if (event.startsWith(uR"(["jsonEvent","tool")"_s) || event.startsWith(uR"(["command")"_s))
                kept.append(event);
        }
        return kept;
    };
    const QString waiting = uR"(["jsonEvent","tool","Waiting for approval: touch marker"])"_s;
    const QString finished = uR"(["jsonEvent","tool","Background terminal finished with touch marker"])"_s;
    const QString denied = uR"(["jsonEvent","tool","Permission denied: touch marker"])"_s;
    const QString ran = uR"(["command","touch marker"])"_s;
    const struct {
        const char *name;
        bool asksApproval;
        QString result;
        QString pending;
        QStringList settled;
    } cases[] = {
        { "approved and run", true, result(u"false"_s, uR"("")"_s), waiting, { finished, ran } },
        { "run and failed", true, result(u"true"_s, uR"("Exit code 1\ntouch: cannot touch")"_s), waiting,
            { finished, ran } },
        { "denied in the application", true,
            result(u"true"_s, uR"([{"type":"text","text":"Permission denied in Corvane."}])"_s), waiting, { denied } },
        { "refused by the user", true,
            result(u"true"_s, uR"("The user doesn't want to proceed with this tool use.")"_s), waiting, { denied } },
        { "a run that asks nothing", false, result(u"false"_s, uR"("done")"_s),
            uR"(["jsonEvent","tool","Running touch marker"])"_s, { finished, ran } },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        Attempt attempt;
        attempt.capture.setAsksApproval(test.asksApproval);
        EXPECT_EQ(commandEvents(attempt.out(call)), QStringList{ test.pending });
        EXPECT_EQ(commandEvents(attempt.out(test.result)), test.settled);
        EXPECT_EQ(commandEvents(attempt.out(test.result)), QStringList()) << "a command is settled once";
    }

    Attempt other;
    other.capture.setAsksApproval(true);
    other.out(call);
    EXPECT_EQ(commandEvents(other.out(QString(result(u"false"_s, uR"("")"_s)).replace(u"toolu_7"_s, u"toolu_8"_s))),
        QStringList())
        << "the result of another tool use settles nothing";
}
