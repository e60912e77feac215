#include "agents/codex/kimi_modal_responses_bridge.h"
#include "json_literal.h"
#include "qt_test_printers.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Bridge = KimiModalResponsesBridge;

// Codex's Responses requests translated into chat-completions requests.

namespace {

// The members every translated body has, around the given messages and extra members.
QJsonObject body(const QJsonArray &messages, const QJsonObject &extra = {}, bool reasoning = false)
{
    QJsonObject out = jsonObject(R"({"model":"moonshotai/Kimi-K3","temperature":0.3,"max_tokens":32768,"top_p":0.95,
        "stream":true,"stream_options":{"include_usage":true}})");
    out.insert("messages"_L1, messages);
    if (reasoning)
        out.insert("reasoning"_L1, jsonObject(R"({"enabled":true})"));
    else
        out.insert("reasoning_effort"_L1, u"none"_s);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

struct TranslationCase {
    const char *name;
    const char *request;
    QJsonObject expected;
    bool reasoning = false;
    friend void PrintTo(const TranslationCase &test, std::ostream *out) { *out << test.name; }
};

class Translation : public testing::TestWithParam<TranslationCase>
{
};

const QString customSchema = uR"({"type":"object","properties":{"input":{"type":"string",
    "description":"The complete input for this tool."}},"required":["input"],"additionalProperties":false})"_s;

} // namespace

TEST_P(Translation, GoldenBody)
{
    const TranslationCase &test = GetParam();
    EXPECT_EQ(Bridge::chatCompletionsBody(jsonObject(test.request), test.reasoning), test.expected);
}

INSTANTIATE_TEST_SUITE_P(KimiModalBridge, Translation,
    testing::Values(
        TranslationCase{ "InstructionsAndStringInput",
            R"({"instructions":"Be brief.","input":"hi","model":"x","store":false})",
            body(jsonArray(R"([{"role":"system","content":"Be brief."},{"role":"user","content":"hi"}])")) },
        TranslationCase{ "BlankInstructionsStayEmptyOnesGo", R"({"instructions":"  ","input":""})",
            body(jsonArray(R"([{"role":"system","content":"  "},{"role":"user","content":""}])")) },
        TranslationCase{
            "NoInstructionsAndNoUsableInput", R"({"instructions":"","input":[{"type":"message"},3]})", body({}) },
        TranslationCase{ "ReasoningOn", R"({})", body({}, {}, true), true },
        TranslationCase{ "MaxTokensZero", R"({"max_output_tokens":0})", body({}, jsonObject(R"({"max_tokens":1})")) },
        TranslationCase{
            "MaxTokensNegative", R"({"max_output_tokens":-5})", body({}, jsonObject(R"({"max_tokens":1})")) },
        TranslationCase{ "MaxTokensAboveTheCap", R"({"max_output_tokens":100000})", body({}) },
        TranslationCase{ "MaxTokensAsText", R"({"max_output_tokens":"500"})", body({}) },
        TranslationCase{
            "MaxTokensTruncated", R"({"max_output_tokens":500.7})", body({}, jsonObject(R"({"max_tokens":500})")) },
        TranslationCase{ "CallsAroundAReasoningItemShareOneMessage",
            R"({"input":[{"type":"message","role":"user","content":"go"},
                {"type":"function_call","call_id":"A","name":"exec","arguments":"{\"cmd\":\"ls\"}"},
                {"type":"reasoning","summary":[]},
                {"type":"function_call","id":"B","arguments":{"x":1}},
                {"type":"function_call_output","call_id":"A","output":"done A"},
                {"type":"function_call_output","output":[{"type":"input_text","text":"one"},{"type":"output_text","text":"two"}]}]})",
            body(jsonArray(R"([{"role":"user","content":"go"},
                {"role":"assistant","content":null,"tool_calls":[
                    {"id":"A","type":"function","function":{"name":"exec","arguments":"{\"cmd\":\"ls\"}"}},
                    {"id":"B","type":"function","function":{"name":"tool","arguments":"{\"x\":1}"}}]},
                {"role":"tool","tool_call_id":"A","content":"done A"},
                {"role":"tool","tool_call_id":"call_unknown","content":"one\ntwo"}])")) },
        TranslationCase{ "CustomAndShellCallsAreWrapped",
            R"({"input":[{"type":"custom_tool_call","call_id":"C","name":"apply_patch","input":"abc"},
                {"type":"local_shell_call","call_id":"L","action":{"command":["ls"]}},
                {"type":"shell_call","call_id":"S","action":"ls"},
                {"type":"apply_patch_call","call_id":"P","input":[1]},
                {"type":"custom_tool_call_output","call_id":"C","output":"patched"}]})",
            body(jsonArray(R"([{"role":"assistant","content":null,"tool_calls":[
                    {"id":"C","type":"function","function":{"name":"apply_patch","arguments":"{\"input\":\"abc\"}"}},
                    {"id":"L","type":"function","function":{"name":"local_shell","arguments":"{\"command\":[\"ls\"]}"}},
                    {"id":"S","type":"function","function":{"name":"shell","arguments":"{}"}},
                    {"id":"P","type":"function","function":{"name":"apply_patch","arguments":"[1]"}}]},
                {"role":"tool","tool_call_id":"C","content":"patched"}])")) },
        TranslationCase{ "RolesAndContentParts",
            R"({"input":[{"type":"message","role":"developer","content":[{"type":"input_text","text":"a"},{"type":"input_text","text":"b"}]},
                {"type":"message","role":"critic","content":[{"type":"input_text","text":"look"},
                    {"type":"input_image","image_url":"data:image/png;base64,AAA","detail":"high"},
                    {"type":"input_image","image_url":"  "},{"type":"refusal","text":"no"},{"type":"input_file"}]},
                {"type":"message","role":"assistant","content":{"odd":true}},
                {"type":"message","role":"tool"}]})",
            body(jsonArray(R"([{"role":"system","content":"a\nb"},
                {"role":"user","content":[{"type":"text","text":"look"},
                    {"type":"image_url","image_url":{"url":"data:image/png;base64,AAA"}},{"type":"text","text":"no"}]},
                {"role":"assistant","content":"{\"odd\":true}"},
                {"role":"tool","content":""}])")) },
        TranslationCase{ "FunctionAndCustomToolsWithAChoice",
            R"({"tools":[{"type":"function","name":"exec","description":"Run it","parameters":{"type":"object"},"strict":true},
                {"type":"function","name":"bare","description":"  "},
                {"type":"custom","name":"apply_patch","format":{"type":"grammar"}},
                {"type":"web_search"},{"type":"function","name":" "}],
                "tool_choice":{"type":"function","name":"exec"}})",
            body({},
                jsonObject(QStringLiteral(R"({"tools":[
                {"type":"function","function":{"name":"exec","description":"Run it","parameters":{"type":"object"}}},
                {"type":"function","function":{"name":"bare","parameters":{"type":"object","properties":{}}}},
                {"type":"function","function":{"name":"apply_patch","parameters":%1}}],
                "tool_choice":{"type":"function","function":{"name":"exec"}}})")
                               .arg(customSchema)
                               .toStdString())) },
        TranslationCase{ "CustomToolChoiceBecomesAuto",
            R"({"tools":[{"type":"function","name":"exec"}],"tool_choice":{"type":"custom","name":"apply_patch"}})",
            body({}, jsonObject(R"({"tools":[{"type":"function","function":{"name":"exec",
                "parameters":{"type":"object","properties":{}}}}],"tool_choice":"auto"})")) },
        TranslationCase{ "StringToolChoicePassesAsItIs",
            R"({"tools":[{"type":"custom","name":"x"}],"tool_choice":"required"})",
            body({},
                jsonObject(QStringLiteral(R"({"tools":[{"type":"function","function":{"name":"x","parameters":%1}}],
                "tool_choice":"required"})")
                               .arg(customSchema)
                               .toStdString())) },
        TranslationCase{ "NoUsableToolMeansNoToolsAndNoChoice",
            R"({"tools":[{"type":"web_search"},{"type":"image_generation"}],"tool_choice":"required"})", body({}) },
        TranslationCase{
            "ANonObjectToolDropsThemAll", R"({"tools":[{"type":"function","name":"exec"},"x"]})", body({}) }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KimiModalBridgeTranslation, CallsWithoutAnIdGetAFreshOne)
{
    const QJsonObject translated = Bridge::chatCompletionsBody(
        jsonObject(
            R"({"input":[{"type":"function_call","name":"a","arguments":"{}"},{"type":"function_call","call_id":" ","name":"b"}]})"),
        false);
    const QJsonArray calls = translated.value("messages"_L1)[0].toObject().value("tool_calls"_L1).toArray();
    ASSERT_EQ(calls.size(), 2);
    static const QRegularExpression fresh(u"^call_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);
    const QString first = calls[0].toObject().value("id"_L1).toString();
    const QString second = calls[1].toObject().value("id"_L1).toString();
    EXPECT_TRUE(fresh.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(fresh.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(calls[1].toObject().value("function"_L1).toObject().value("arguments"_L1).toString(), QString())
        << "missing arguments are the empty text";
}

TEST(KimiModalBridgeTranslation, ToolKindsByName)
{
    const auto kinds = Bridge::toolKinds(jsonObject(
        R"({"tools":[{"type":"custom","name":"apply_patch"},{"name":"untyped"},{"type":"function","name":"exec"},
            {"type":"custom","name":" "},{"type":"custom","name":"exec"}]})"));
    EXPECT_EQ(kinds,
        (QHash<QString, Bridge::ToolKind>{ { u"apply_patch"_s, Bridge::ToolKind::Custom },
            { u"untyped"_s, Bridge::ToolKind::Function }, { u"exec"_s, Bridge::ToolKind::Custom } }));
    EXPECT_TRUE(Bridge::toolKinds(jsonObject(R"({"tools":[{"type":"custom","name":"a"},1]})")).isEmpty());
}
