#include "agents/claude/detail/stream_tool_use.h"
#include "json/json_access.h"
#include "json_literal.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

StreamToolUse toolUse(const QString &name, const QJsonObject &input = {})
{
    const QJsonObject line{ { u"type"_s, u"tool_use"_s }, { u"id"_s, u"t1"_s }, { u"name"_s, name },
        { u"input"_s, input } };
    const QList<StreamToolUse> uses = uniqueToolUses(line);
    EXPECT_EQ(uses.size(), 1);
    return uses.value(0);
}

} // namespace

TEST(StreamToolUse, FindsEveryToolUseOnceInWalkOrder)
{
    const QJsonObject line = jsonObject(R"({"type":"assistant","message":{"content":[
        {"type":"tool_use","id":"a","name":"Read","input":{"file_path":"/p/a.txt"}},
        {"type":"tool_use","id":"b","name":"Task","input":{"prompt":"x",
            "inner":{"type":"tool_use","id":"c","name":"Grep","input":{"pattern":"TODO"}}}},
        {"type":"tool_use","id":"a","name":"Read","input":{"file_path":"/p/a.txt"}}]}})");
    const QList<StreamToolUse> uses = uniqueToolUses(line);
    ASSERT_EQ(uses.size(), 3);
    EXPECT_EQ(uses.at(0).id, u"a"_s);
    EXPECT_EQ(uses.at(0).path, u"/p/a.txt"_s);
    EXPECT_EQ(uses.at(1).id, u"b"_s);
    EXPECT_EQ(uses.at(2).id, u"c"_s);
    EXPECT_EQ(uses.at(2).query, u"TODO"_s);
}

TEST(StreamToolUse, MissingIdsAreFreshSoNeverRepeats)
{
    const QJsonObject line = jsonObject(R"({"content":[{"type":"tool_use","name":"Bash","input":{"command":"ls"}},
                                                   {"type":"tool_use","name":"Bash","input":{"command":"ls"}}]})");
    const QList<StreamToolUse> uses = uniqueToolUses(line);
    ASSERT_EQ(uses.size(), 2);
    EXPECT_NE(uses.at(0).id, uses.at(1).id);
    EXPECT_EQ(uses.at(0).name, u"Bash"_s);
}

TEST(StreamToolUse, InputValuesByKeyPreference)
{
    EXPECT_EQ(toolUse(u"Bash"_s, jsonObject(R"({"command":"ls","cmd":"pwd"})")).command, u"ls"_s);
    EXPECT_EQ(toolUse(u"Bash"_s, jsonObject(R"({"command":"  ","cmd":" pwd "})")).command, u"pwd"_s);
    const StreamToolUse use = toolUse(u"x"_s, jsonObject(R"({"bundle_id":"org.app","text":"hi","keys":"ctrl+c",
                                                          "direction":"down","action":"Open","filePath":"/f"})"));
    EXPECT_EQ(use.app, u"org.app"_s);
    EXPECT_EQ(use.value, u"hi"_s);
    EXPECT_EQ(use.key, u"ctrl+c"_s);
    EXPECT_EQ(use.direction, u"down"_s);
    EXPECT_EQ(use.action, u"Open"_s);
    EXPECT_EQ(use.path, u"/f"_s);
}

TEST(StreamToolUse, TodoLists)
{
    const StreamToolUse use = toolUse(u"TodoWrite"_s, jsonObject(R"({"todos":[
        {"content":"Write tests","status":"in_progress","active_form":"Writing tests"},
        {"content":"No status"}, "not an object", {"content":"Ship","status":"pending"}]})"));
    ASSERT_TRUE(use.todos);
    EXPECT_EQ(*use.todos,
        (QList<AgentTodoItem>{
            { u"Write tests"_s, u"in_progress"_s, u"Writing tests"_s }, { u"Ship"_s, u"pending"_s, std::nullopt } }));
    EXPECT_EQ(toolUseSummary(use), std::nullopt);

    const StreamToolUse invalid = toolUse(u"TodoWrite"_s, jsonObject(R"({"todos":[{"content":"x"}]})"));
    EXPECT_EQ(invalid.todos, std::nullopt);
    EXPECT_EQ(toolUseSummary(invalid), std::nullopt);
}

TEST(StreamToolUse, PlanQuestions)
{
    const StreamToolUse use = toolUse(u"ask_user_question"_s, jsonObject(R"({"questions":[
        {"question":"  Which database? ","header":"   ","multiSelect":true,
         "options":[{"label":" Postgres ","description":" solid "},{"label":"  "},{"label":"SQLite"}]},
        {"question":"   ","header":"Dropped"}]})"));
    ASSERT_TRUE(use.planUserInputRequest);
    EXPECT_EQ(*use.planUserInputRequest,
        (PlanUserInputRequest{ u"t1"_s,
            { { u"Which database?"_s, u"Question"_s, { { u"Postgres"_s, u"solid"_s }, { u"SQLite"_s, QString() } },
                true } } }));
    EXPECT_EQ(toolUseSummary(use), std::nullopt);

    EXPECT_EQ(toolUse(u"AskUserQuestion"_s, jsonObject(R"({"questions":[{"question":" "}]})")).planUserInputRequest,
        std::nullopt);
    EXPECT_EQ(
        toolUse(u"Other"_s, jsonObject(R"({"questions":[{"question":"Q?"}]})")).planUserInputRequest, std::nullopt);
}

TEST(StreamToolUse, PlanExits)
{
    EXPECT_EQ(toolUse(u"ExitPlanMode"_s, QJsonObject()).planExitModeRequest, std::nullopt);
    EXPECT_EQ(toolUse(u"exit_plan_mode"_s, jsonObject(R"({"path":" /p/plan.md "})")).planExitModeRequest,
        (PlanExitModeRequest{ u"t1"_s, QString(), QString(), u"/p/plan.md"_s }));
    EXPECT_EQ(toolUse(u"ExitPlanMode"_s, jsonObject(R"({"plan":" # Plan ","planFilePath":"  ","path":"/ignored"})"))
                  .planExitModeRequest,
        (PlanExitModeRequest{ u"t1"_s, QString(), u"# Plan"_s, std::nullopt }));
    EXPECT_TRUE(isExitPlanModeToolName(u"Finalize-Plan-Mode"_s));
    EXPECT_EQ(toolUseSummary(toolUse(u"ExitPlanMode"_s, QJsonObject())), std::nullopt);
}

TEST(StreamToolUse, ActivityPhrases)
{
    const QString longCommand = QString(130, u'x');
    struct Case {
        QString name;
        const char *input;
        std::optional<QString> phrase;
    };
    const QList<Case> cases{
        { u"Read"_s, R"({"file_path":" /src/app/main.cpp "})", u"Reading main.cpp"_s },
        { u"Read"_s, R"({})", u"Reading"_s },
        { u"Grep"_s, R"({"pattern":"TODO"})", u"Searching TODO"_s },
        { u"Glob"_s, R"({})", u"Searching"_s },
        { u"Edit"_s, R"({"file_path":" /src/app/main.cpp "})", u"Editing /src/app/main.cpp"_s },
        { u"Write"_s, R"({})", u"Editing"_s },
        { u"Bash"_s, R"({"command":"  make test  "})", u"Background terminal finished with make test"_s },
        { u"Anything"_s, R"({"cmd":"ls"})", u"Background terminal finished with ls"_s },
        { u"Bash"_s, R"({"description":"no command"})", u"Running"_s },
        { u"WebFetch"_s, R"({"url":"https://example.invalid"})", std::nullopt },
        { u"click"_s, R"({"app":"Files"})", u"Clicked in Files"_s },
        { u"set_value"_s, R"({"value":"a\n  b"})", u"Set to \"a b\""_s },
        { u"set_value"_s, R"({"app":"Form"})", u"Updated a field in Form"_s },
        { u"press_key"_s, R"({})", u"Pressed a key"_s },
        { u"type_text"_s, R"({"text":"secret words","app":"Notes"})", u"Typed in Notes"_s },
        { u"scroll"_s, R"({"direction":"up","app":"Files"})", u"Scrolled up in Files"_s },
        { u"scroll"_s, R"({"direction":"up"})", u"Scrolled"_s },
        { u"perform_secondary_action"_s, R"({"action":"Show menu"})", u"Performed an action"_s },
        { u"list_apps"_s, R"({})", u"Checked available apps"_s },
        // As a run names them: behind the computer-use server's prefix, and no other server's.
        { u"mcp__corvane_computer_use_local__get_app_state"_s, R"({"app":"Files"})", u"Looked at Files"_s },
        { u"mcp__corvane_computer_use_local__click"_s, R"({"app":"Files","element_index":"3"})",
            u"Clicked in Files"_s },
        { u"mcp__corvane_computer_use_local__post_app_key_event"_s, R"({"app":"Files","key":"return"})",
            u"Pressed return in Files"_s },
        { u"mcp__corvane_computer_use_local__list_apps"_s, R"({})", u"Checked available apps"_s },
        { u"mcp__other_server__click"_s, R"({"app":"Files"})", std::nullopt },
    };
    for (const Case &test : cases)
        EXPECT_EQ(toolUseSummary(toolUse(test.name, jsonObject(test.input))), test.phrase) << test.input;

    const StreamToolUse longOne = toolUse(u"Bash"_s, QJsonObject{ { u"command"_s, longCommand } });
    EXPECT_EQ(toolUseSummary(longOne), u"Background terminal finished with "_s + QString(117, u'x') + u"..."_s);
}

TEST(StreamToolUse, ShortActionTextCutsLongValues)
{
    EXPECT_EQ(shortActionText(QString(60, u'v')), QString(43, u'v') + u"..."_s);
    EXPECT_EQ(shortActionText(QString(46, u'v')), QString(46, u'v'));
    EXPECT_EQ(shortActionText(u" \n "_s), std::nullopt);
    EXPECT_EQ(truncatedCommandText(u" "_s + QString(120, u'c') + u" "_s), QString(120, u'c'));
}
