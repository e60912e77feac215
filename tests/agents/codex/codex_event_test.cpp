#include "agents/codex/codex_event.h"
#include "json_literal.h"
#include "qt_test_printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;
using E = CodexEvent;

namespace {

struct MappingCase {
    const char *name;
    const char *method;
    const char *params;
    CodexEvent expected;
    friend void PrintTo(const MappingCase &test, std::ostream *out) { *out << test.name; }
};

class NotificationMapping : public testing::TestWithParam<MappingCase>
{
};

} // namespace

TEST_P(NotificationMapping, GivesTheEvent)
{
    const MappingCase &test = GetParam();
    EXPECT_EQ(mapNotification(QString::fromUtf8(test.method), jsonObject(test.params)), test.expected);
}

INSTANTIATE_TEST_SUITE_P(Codex, NotificationMapping,
    testing::Values(MappingCase{ "AgentMessageStartedWithPhase", "item/started",
                        R"({"item":{"type":"agentMessage","id":"m1","phase":"final_answer"}})",
                        { E::AgentMessageStarted{ u"m1"_s, u"final_answer"_s } } },
        MappingCase{ "AgentMessageStartedWithoutId", "item/started", R"({"item":{"type":"agent_message","id":""}})",
            { E::Ignored{} } },
        MappingCase{ "AgentMessageWithoutPhase", "item/completed",
            R"({"item":{"type":"agent_message","text":"hi","phase":null}})", { E::AgentMessage{ u"hi"_s, {} } } },
        MappingCase{
            "EmptyAgentMessage", "item/completed", R"({"item":{"type":"agentMessage","text":""}})", { E::Ignored{} } },
        MappingCase{ "DeltaKeepsItsBlanks", "item/agentMessage/delta", R"({"item_id":"m1","delta":" a "})",
            { E::AgentMessageDelta{ u"m1"_s, u" a "_s } } },
        MappingCase{ "CommandWithoutCommandText", "item/started", R"({"item":{"type":"commandExecution"}})",
            { E::CommandStarted{ QString() } } },
        MappingCase{ "CommandFromInput", "item/started", R"({"item":{"type":"command_execution","input":"ls"}})",
            { E::CommandStarted{ u"ls"_s } } },
        MappingCase{ "DeclinedCommand", "item/completed",
            R"({"item":{"type":"commandExecution","id":"c1","command":"rm x","status":"declined"}})",
            { E::CommandOutput{ QString(), u"c1"_s, u"rm x"_s, true } } },
        MappingCase{ "CommandOutputSnakeCase", "item/completed",
            R"({"item":{"type":"commandExecution","aggregated_output":"out"}})", { E::CommandOutput{ u"out"_s } } },
        MappingCase{ "ReasoningSummaryLines", "item/completed",
            R"({"item":{"type":"reasoning","summary":["a","","c"]}})", { E::Reasoning{ u"a\n\nc"_s } } },
        MappingCase{ "ReasoningContentObjects", "item/completed",
            R"({"item":{"type":"reasoning","text":"  ","content":[{"text":"x"},{"other":1},{"text":"y"}]}})",
            { E::Reasoning{ u"x\ny"_s } } },
        MappingCase{
            "ReasoningDelta", "item/reasoning/summaryTextDelta", R"({"delta":"t"})", { E::ReasoningDelta{ u"t"_s } } },
        MappingCase{ "FileChangePaths", "item/started",
            R"({"item":{"type":"fileChange","changes":[{"path":" a.txt "},{"path":"  "},{"kind":"add"}]}})",
            { E::FileChangeBegan{ { u"a.txt"_s } } } },
        MappingCase{ "FileChangeOnlyBlankPath", "item/started",
            R"({"item":{"type":"file_change","changes":[{"path":"   "}]}})", { E::Ignored{} } },
        MappingCase{ "FileChangeSinglePath", "item/started", R"({"item":{"type":"fileChange","file":"b.txt"}})",
            { E::FileChangeBegan{ { u"b.txt"_s } } } },
        MappingCase{ "ToolCall", "item/completed", R"({"item":{"type":"mcpToolCall","name":"lookup"}})",
            { E::Milestone{ ClaudeCLIService::MilestoneKind::Tool, u"lookup"_s } } },
        MappingCase{ "WebSearchWithoutQuery", "item/completed", R"({"item":{"type":"web_search"}})",
            { E::Milestone{ ClaudeCLIService::MilestoneKind::Tool, u"Search: web search"_s } } },
        MappingCase{ "TurnCompleted", "turn/completed", R"({"turn":{"status":"completed"}})", { E::Usage{} } },
        MappingCase{
            "ErrorThatWillBeRetried", "error", R"({"willRetry":true,"error":{"message":"x"}})", { E::Ignored{} } },
        MappingCase{
            "ErrorWithoutDetail", "error", R"({"willRetry":false})", { E::RunError{ u"Codex turn failed"_s } } },
        MappingCase{ "ErrorWithMessage", "error", R"({"error":{"message":"boom"}})", { E::RunError{ u"boom"_s } } },
        MappingCase{ "OtherMethod", "thread/tokenUsage/updated", R"({})", { E::Ignored{} } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ThreadRouting, OnlyTheKnownMainThreadIsTheRunsOwn)
{
    const QJsonObject ofMain = jsonObject(R"({"threadId":"main"})");
    EXPECT_TRUE(isMainThreadNotification(u"item/completed"_s, ofMain, u"main"_s));
    EXPECT_FALSE(isMainThreadNotification(u"item/completed"_s, ofMain, std::nullopt))
        << "before the thread response nothing carrying a thread id is the run's own";
    EXPECT_FALSE(isMainThreadNotification(u"item/completed"_s, jsonObject(R"({"thread_id":"other"})"), u"main"_s));
    EXPECT_FALSE(isMainThreadNotification(u"item/completed"_s, jsonObject("{}"), u"main"_s));
    EXPECT_TRUE(isMainThreadNotification(u"error"_s, jsonObject("{}"), u"main"_s));
    EXPECT_EQ(notificationThreadID(u"thread/started"_s, jsonObject(R"({"thread":{"id":"t"},"threadId":"x"})")), u"t"_s);
}

TEST(SubagentSummary, NamesTheSubagentAndWhatItDid)
{
    ThreadRoutingState routing;
    routing.mainThreadID = u"main"_s;
    EXPECT_EQ(subagentSummary(u"thread/started"_s,
                  jsonObject(R"({"thread":{"id":"0199aaaa-bbbb","agent_nickname":"Scout"}})"), routing),
        std::nullopt);
    EXPECT_EQ(routing.nicknames.value(u"0199aaaa-bbbb"_s), u"Scout"_s);

    const struct {
        const char *method;
        const char *params;
        std::optional<QString> summary;
    } cases[] = {
        { "item/completed",
            R"({"threadId":"0199aaaa-bbbb","item":{"type":"fileChange","changes":[{"path":"a"},{"path":"b"}]}})",
            u"Subagent Scout: Updated a, b"_s },
        { "item/completed", R"({"threadId":"12345678-9abc","item":{"type":"commandExecution","command":"ls"}})",
            u"Subagent Agent 12345678: Ran ls"_s },
        { "turn/completed", R"({"threadId":"0199aaaa-bbbb"})", u"Subagent Scout: completed"_s },
        { "turn/completed", R"({"threadId":"0199aaaa-bbbb","turn":{"status":"failed"}})", u"Subagent Scout: failed"_s },
        { "item/completed", R"({"threadId":"0199aaaa-bbbb","item":{"type":"agentMessage","text":"  "}})",
            std::nullopt },
        { "item/completed", R"({"threadId":"0199aaaa-bbbb","item":{"type":"reasoning","text":"x"}})", std::nullopt },
        { "item/started", R"({"threadId":"0199aaaa-bbbb","item":{"type":"commandExecution"}})", std::nullopt },
        { "turn/completed", R"({"threadId":"main"})", std::nullopt },
    };
    for (const auto &test : cases)
        EXPECT_EQ(subagentSummary(QString::fromUtf8(test.method), jsonObject(test.params), routing), test.summary)
            << test.params;
}
