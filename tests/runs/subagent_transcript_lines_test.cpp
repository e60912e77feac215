#include "runs/subagent_transcript_lines.h"
#include "test_environment.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SubagentTranscriptLines;

namespace {

QJsonObject line(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

struct ActivityCase {
    const char *name;
    const char *line;
    std::optional<SubagentTranscriptSnapshot> expected;
};

SubagentTranscriptSnapshot working(const char *activity, std::optional<QString> model = std::nullopt)
{
    return { QString::fromLatin1(activity), false, std::move(model) };
}

SubagentTranscriptSnapshot done(std::optional<QString> model = std::nullopt)
{
    return { u"Completed"_s, true, std::move(model) };
}

} // namespace

void PrintTo(const SubagentMetaSnapshot &snapshot, std::ostream *out)
{
    *out << "type " << snapshot.agentType.value_or(u"-"_s).toStdString() << ", description "
         << snapshot.description.value_or(u"-"_s).toStdString();
}

void PrintTo(const SubagentTranscriptSnapshot &snapshot, std::ostream *out)
{
    *out << snapshot.activity.toStdString() << (snapshot.isCompleted ? " (finished)" : "") << " model "
         << snapshot.model.value_or(u"-"_s).toStdString();
}

class RolloutOrHookLines : public testing::TestWithParam<ActivityCase>
{
};

TEST_P(RolloutOrHookLines, GiveTheCardActivity)
{
    EXPECT_EQ(rolloutOrHookLineActivity(line(GetParam().line)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, RolloutOrHookLines,
    testing::Values(
        ActivityCase{ "TaskComplete", R"({"type":"event_msg","payload":{"type":"task_complete"}})", done() },
        ActivityCase{ "TaskStarted", R"({"type":"event_msg","payload":{"type":"task_started"}})", working("Thinking") },
        ActivityCase{ "OtherEvent", R"({"type":"event_msg","payload":{"type":"token_count"}})", std::nullopt },
        ActivityCase{ "ShellWithoutKeyword",
            R"({"type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"rg -n foo"}})",
            working("Thinking") },
        ActivityCase{ "ApplyPatch",
            R"({"type":"response_item","payload":{"type":"custom_tool_call","name":"apply_patch","input":"*** Begin"}})",
            working("Editing") },
        ActivityCase{ "ArgumentsOnlyWhenInputIsNoText",
            R"({"type":"response_item","payload":{"type":"function_call","input":"","arguments":"grep x"}})",
            working("Running") },
        ActivityCase{ "NamelessCall", R"({"type":"response_item","payload":{"type":"function_call","name":"  "}})",
            working("Running") },
        ActivityCase{ "ResponseMessage", R"({"type":"response_item","payload":{"type":"message"}})", std::nullopt },
        ActivityCase{ "SubagentStopAnyCase", R"({"type":"progress","data":{"hookName":"subagentstop"}})", done() },
        ActivityCase{ "PreToolUseBash", R"({"type":"progress","data":{"hookName":"PreToolUse","command":"Bash"}})",
            working("Running") },
        ActivityCase{ "PostToolUseRead", R"({"type":"progress","data":{"hookName":"PostToolUse:Read","command":7}})",
            working("Reading") },
        ActivityCase{ "NotificationHook", R"({"type":"progress","data":{"hookName":"Notification"}})", std::nullopt },
        ActivityCase{ "ProgressWithoutData", R"({"type":"progress","data":"x"})", std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

class ClaudeAssistantLines : public testing::TestWithParam<ActivityCase>
{
};

TEST_P(ClaudeAssistantLines, GiveTheCardActivity)
{
    EXPECT_EQ(claudeAssistantLineActivity(line(GetParam().line)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, ClaudeAssistantLines,
    testing::Values(
        ActivityCase{ "EndTurnKeepsModel",
            R"({"type":"assistant","message":{"model":"m1","stop_reason":" END_TURN ","content":[]}})", done(u"m1"_s) },
        ActivityCase{ "LastToolUseWins",
            R"({"type":"assistant","message":{"model":"m1","stop_reason":"tool_use","content":[
                {"type":"tool_use","name":"Bash"},{"type":"text","text":"edit it"},{"type":"tool_use","name":"Read"}]}})",
            working("Reading", u"m1"_s) },
        ActivityCase{ "TextWhenNoToolUse",
            R"({"type":"assistant","message":{"content":[{"type":"text","text":"I will grep"},{"type":"text","text":" "}]}})",
            working("Searching") },
        ActivityCase{
            "StringContent", R"({"type":"assistant","message":{"content":"Waiting for CI"}})", working("Waiting") },
        ActivityCase{ "StopWithoutContent",
            R"({"type":"assistant","message":{"model":"m2","stop_reason":"max_tokens","content":[]}})",
            working("Thinking", u"m2"_s) },
        ActivityCase{
            "NeitherStopNorContent", R"({"type":"assistant","message":{"model":"m2","content":[]}})", std::nullopt },
        ActivityCase{ "NotAssistant", R"({"type":"user","message":{"content":"read"}})", std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SubagentTranscriptLines, ActivityTitlesFollowKeywordOrder)
{
    EXPECT_EQ(activityLabelForText(u"Read then WRITE"_s), u"Editing"_s) << "editing keywords are tested first";
    EXPECT_EQ(activityLabelForText(u"scan and open"_s), u"Searching"_s);
    EXPECT_EQ(activityLabelForText(u"exec"_s), u"Running"_s);
    EXPECT_EQ(activityLabelForText(QString()), u"Thinking"_s);
}

TEST(SubagentTranscriptLines, RolloutModelPrefersAppliedThreadSettings)
{
    EXPECT_EQ(rolloutLineModel(line(R"({"type":"event_msg","model":"top",
        "payload":{"type":"thread_settings_applied","thread_settings":{"model":" gpt-x "}}})")),
        u"gpt-x"_s);
    EXPECT_EQ(rolloutLineModel(line(R"({"type":"event_msg","model":"top",
        "payload":{"type":"thread_settings_applied","thread_settings":{"model":"   "}}})")),
        u"top"_s)
        << "a model of blanks counts as none";
    EXPECT_EQ(rolloutLineModel(line(R"({"message":{"model":"inner"},"model":"top"})")), u"inner"_s);
    EXPECT_EQ(rolloutLineModel(line(R"({"data":{"model":"hook"}})")), u"hook"_s);
    EXPECT_EQ(rolloutLineModel(line(R"({"model":7})")), std::nullopt);
}

TEST(SubagentTranscriptLines, CodexIdentityComesFromTheRolloutsFirstLine)
{
    const QString dir = TestEnvironment::scratchHome() + u"/sessions/"_s;
    const auto identity = [&dir](const QString &name, const QByteArray &content) {
        return codexSubagentIdentity(TestEnvironment::writeFile(dir + name, content));
    };
    const QByteArray pathOnly
        = R"({"type":"session_meta","payload":{"thread_source":"subagent","agent_path":"agents/code_reviewer"}})"
          "\n{}\n";
    EXPECT_EQ(
        identity(u"rollout-1.jsonl"_s, pathOnly), (SubagentMetaSnapshot{ u"code_reviewer"_s, u"code reviewer"_s }));
    EXPECT_EQ(identity(u"session.jsonl"_s, pathOnly), SubagentMetaSnapshot{}) << "only rollout files are read";

    EXPECT_EQ(identity(u"rollout-2.jsonl"_s,
                  R"({"type":"session_meta","payload":{"thread_source":"subagent",)"
                  R"("source":{"subagent":{"thread_spawn":{"agent_role":"explorer","agent_path":"a/deep_diver/"}}}}})"
                  "\n"),
        (SubagentMetaSnapshot{ u"explorer"_s, u"deep diver"_s }));
    EXPECT_EQ(identity(u"rollout-3.jsonl"_s,
                  R"({"type":"session_meta","payload":{"thread_source":"subagent","agent_path":" ",)"
                  R"("source":{"subagent":{"thread_spawn":{"agent_role":"explorer","agent_path":"x/y"}}}}})"
                  "\n"),
        (SubagentMetaSnapshot{ u"explorer"_s, std::nullopt }))
        << "a blank path of the payload is the payload's own and names nothing";
    EXPECT_EQ(identity(u"rollout-4.jsonl"_s,
                  R"({"type":"session_meta","payload":{"thread_source":"user","agent_path":"a/b"}})"
                  "\n"),
        SubagentMetaSnapshot{});
    EXPECT_EQ(identity(u"rollout-5.jsonl"_s, pathOnly.left(pathOnly.indexOf('\n'))), SubagentMetaSnapshot{})
        << "a first line without its line feed is not read";

    QByteArray longFirstLine
        = R"({"type":"session_meta","payload":{"thread_source":"subagent","agent_path":"a/b","pad":")";
    longFirstLine.append(QByteArray(identityReadLimit, 'x')).append("\"}}\n");
    EXPECT_EQ(identity(u"rollout-6.jsonl"_s, longFirstLine), SubagentMetaSnapshot{});
    EXPECT_EQ(codexSubagentIdentity(dir + u"rollout-missing.jsonl"_s), SubagentMetaSnapshot{});
}
