#include "storage/detail/claude_tool_activity.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

struct ActivityCase {
    const char *name;
    QString tool;
    QString command;
    std::optional<QString> path;
    std::optional<QString> line;
};

class ToolActivity : public testing::TestWithParam<ActivityCase>
{
};

} // namespace

TEST_P(ToolActivity, NarratesTheToolCall)
{
    const ActivityCase &c = GetParam();
    EXPECT_EQ(toolActivityLine({ u"toolu_1"_s, c.tool, c.command, c.path }), c.line);
}

INSTANTIATE_TEST_SUITE_P(ClaudeToolActivity, ToolActivity,
    testing::Values(ActivityCase{ "ReadPath", u"Read"_s, {}, u"/p/src/app.c"_s, u"Reading app.c"_s },
        ActivityCase{ "ReadQuotedCommandWord", u"read"_s, u"cat -n \"x/y.txt\""_s, std::nullopt, u"Reading y.txt"_s },
        ActivityCase{ "ReadTrailingSlash", u"Read"_s, {}, u" /p/src/ "_s, u"Reading src"_s },
        ActivityCase{ "ReadNothing", u"Read"_s, {}, u"  "_s, u"Reading files"_s },
        ActivityCase{ "GrepFirstArgument", u"Grep"_s, u"rg -n -i parse_args src"_s, {}, u"Searching parse_args"_s },
        ActivityCase{ "GrepNoCommand", u"Grep"_s, {}, {}, u"Searching project"_s },
        ActivityCase{ "GrepOnlyOptions", u"Glob"_s, u"rg -n"_s, {}, u"Searching project"_s },
        ActivityCase{ "LsWithoutPath", u"LS"_s, {}, {}, u"Searching project"_s },
        ActivityCase{ "LsWithPath", u"list"_s, {}, u" src/ "_s, u"Searching src/"_s },
        ActivityCase{ "TodoWriteIsAnEdit", u"TodoWrite"_s, {}, {}, u"Editing files"_s },
        ActivityCase{ "ApplyPatchFromCommand", u"apply_patch"_s, u"apply_patch 'a/b.rs'"_s, {}, u"Editing b.rs"_s },
        ActivityCase{
            "BashOnOneLine", u"Bash"_s, u"cd src &&\n    make   all\n"_s, {}, u"Running cd src && make all"_s },
        ActivityCase{ "ToolWithPathOnly", u"WebFetch"_s, {}, u"https://x"_s, u"Running WebFetch https://x"_s },
        ActivityCase{ "AllBlank", u" "_s, {}, {}, u"Running command"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClaudeToolActivity, EditToolNames)
{
    for (const QString &name :
        { u"Edit"_s, u"MultiEdit"_s, u"Write"_s, u"NotebookEdit"_s, u"apply_patch"_s, u" APPLY "_s })
        EXPECT_TRUE(isEditToolName(name)) << name.toStdString();
    for (const QString &name : { u"Read"_s, u"Bash"_s, u""_s, u"   "_s })
        EXPECT_FALSE(isEditToolName(name)) << name.toStdString();
}

TEST(ClaudeToolActivity, TaskNotificationFields)
{
    const auto info = parseTaskNotification(
        u"  <task-notification>\n<task-id>a1</task-id>\n<status>COMPLETED</status>\n<summary>Agent \"x\" "
        "done</summary>\n<result> found it </result>\n<total_tokens>1200</total_tokens>\n<duration_ms>59000"
        "</duration_ms>\n</task-notification>"_s);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info,
        (ChatMessage::TaskNotificationInfo{
            u"a1"_s, u"completed"_s, u"Agent \"x\" done"_s, u"found it"_s, u"1200"_s, std::nullopt, u"59000"_s }));
}

TEST(ClaudeToolActivity, TaskNotificationNeedsTheElementAndATaskID)
{
    EXPECT_FALSE(parseTaskNotification(u"<task-notification><status>done</status></task-notification>"_s));
    EXPECT_FALSE(parseTaskNotification(u"<task-id>a1</task-id>"_s));
    EXPECT_FALSE(parseTaskNotification(u"<task-notification><task-id> </task-id></task-notification>"_s));

    const auto noStatus = parseTaskNotification(u"<task-notification><task-id>a1</task-id></task-notification>"_s);
    ASSERT_TRUE(noStatus);
    EXPECT_EQ(noStatus->status, u"unknown"_s);
    EXPECT_EQ(noStatus->summary, QString());
}

TEST(ClaudeToolActivity, ClosingTagBeforeTheOpeningOneIsSkipped)
{
    EXPECT_EQ(tagContent(u"</status><status>done"_s, u"status"_s), std::nullopt);
    EXPECT_EQ(tagContent(u"</status><status> done </status>"_s, u"status"_s), u"done"_s);
    const auto info
        = parseTaskNotification(u"<task-notification><task-id>t</task-id></status><status>x</task-notification>"_s);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, u"unknown"_s);
}

TEST(ClaudeToolActivity, EditSummaryText)
{
    const QList<AgentRunEditedFile> files{ { u"/w/src/a.c"_s, 10, 2, false }, { u"/w/b%2.h"_s, 1, 0, false } };
    TranscriptRunAccumulator run;
    EXPECT_EQ(editSummaryText(run, false, files, 11, 2), u"Edited a.c, b%2.h (+11 -2)"_s);
    EXPECT_EQ(editSummaryText(run, true, files, 11, 2), u"Completed"_s);
    run.finalSummary = u"  All done.  "_s;
    EXPECT_EQ(editSummaryText(run, false, files, 11, 2), u"All done."_s);
    EXPECT_EQ(editSummaryText(run, true, {}, 0, 0), u"All done."_s);
}
