#include "agents/claude/detail/permission_bridge_text.h"
#include "json_literal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PermissionPromptBridge;

namespace {

struct FirstStringCase {
    const char *name;
    QJsonValue value;
    QStringList keys;
    std::optional<QString> expected;
};

void PrintTo(const FirstStringCase &c, std::ostream *out)
{
    *out << c.name;
}

class FirstNonEmptyString : public testing::TestWithParam<FirstStringCase>
{
};

TEST_P(FirstNonEmptyString, FindsTheFirstText)
{
    EXPECT_EQ(firstNonEmptyString(GetParam().value, GetParam().keys), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(PermissionBridgeText, FirstNonEmptyString,
    testing::Values(FirstStringCase{ "Absent", QJsonValue(QJsonValue::Undefined), {}, std::nullopt },
        FirstStringCase{ "TextTrimmed", jsonValue("\"  Bash \\n\""), {}, u"Bash"_s },
        FirstStringCase{ "BlankText", jsonValue("\" \\t \""), {}, std::nullopt },
        FirstStringCase{ "BareTextWithKeys", jsonValue("\"ls\""), { u"command"_s }, std::nullopt },
        FirstStringCase{ "ScalarsYieldNothing", jsonValue("[1, true, null]"), {}, std::nullopt },
        FirstStringCase{ "PreferredKeysInOrder", jsonValue(R"({"cmd":"second","command":"first"})"),
            { u"command"_s, u"cmd"_s }, u"first"_s },
        FirstStringCase{
            "BlankPreferredSkipped", jsonValue(R"({"command":" ","cmd":"ls"})"), { u"command"_s, u"cmd"_s }, u"ls"_s },
        FirstStringCase{ "AnyTextInsideAPreferredMember", jsonValue(R"({"command":{"argv":["", "make"]}})"),
            { u"command"_s }, u"make"_s },
        FirstStringCase{ "PreferredKeyFoundDeeper", jsonValue(R"({"other":"x","nested":[{"url":"http://h/"}]})"),
            { u"url"_s }, u"http://h/"_s },
        FirstStringCase{
            "NoKeyAnywhere", jsonValue(R"({"other":"x","nested":{"more":"y"}})"), { u"url"_s }, std::nullopt },
        FirstStringCase{ "ArrayInOrder", jsonValue(R"([{}, "", "first", "second"])"), {}, u"first"_s }),
    [](const auto &info) { return std::string(info.param.name); });

struct SummaryCase {
    const char *name;
    QJsonValue input;
    QString expected;
};

void PrintTo(const SummaryCase &c, std::ostream *out)
{
    *out << c.name;
}

class CommandSummary : public testing::TestWithParam<SummaryCase>
{
};

TEST_P(CommandSummary, DescribesTheToolUse)
{
    EXPECT_EQ(permissionRequestCommandSummary(u"Tool"_s, GetParam().input), GetParam().expected);
}

// A 200-character input without any of the keys the summary looks for.
QJsonValue longInput()
{
    const QJsonObject input{ { u"content"_s, QString(186, u'x') } };
    EXPECT_EQ(QJsonDocument(input).toJson(QJsonDocument::Compact).size(), 200);
    return input;
}

INSTANTIATE_TEST_SUITE_P(PermissionBridgeText, CommandSummary,
    testing::Values(SummaryCase{ "ShellCommandAlone", jsonValue(R"({"command":"rm -rf build","description":"x"})"),
                        u"rm -rf build"_s },
        SummaryCase{ "CommandBeatsPath", jsonValue(R"({"file_path":"/a","cmd":"make"})"), u"make"_s },
        SummaryCase{ "FilePath", jsonValue(R"({"file_path":"/work/a.txt","content":"hi"})"), u"Tool /work/a.txt"_s },
        SummaryCase{
            "Url", jsonValue(R"({"url":"https://example.org/","prompt":"read"})"), u"Tool https://example.org/"_s },
        SummaryCase{ "PreviewOfOtherInput", jsonValue(R"({"b":1,"a":[true]})"), u"Tool {\"a\":[true],\"b\":1}"_s },
        SummaryCase{ "LongPreviewCut", longInput(), u"Tool "_s + u"{\"content\":\""_s + QString(145, u'x') + u"..."_s },
        SummaryCase{ "NoInput", QJsonValue(QJsonValue::Undefined), u"Tool"_s },
        SummaryCase{ "TextInput", jsonValue("\"just text\""), u"Tool"_s }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST(PermissionBridgeText, PreviewKeepsExactly160AndCountsWhatAPersonSees)
{
    const QJsonObject exact{ { u"content"_s, QString(146, u'x') } };
    const QString exactJson = *sortedCompactJSON(exact);
    ASSERT_EQ(exactJson.size(), 160);
    EXPECT_EQ(compactJSONPreview(exact), exactJson);

    // "e" with a combining accent is one character of two code units; the cut never splits it.
    QString accented;
    for (int i = 0; i < 200; ++i)
        accented += u"e\u0301"_s;
    const QString preview = *compactJSONPreview(QJsonObject{ { u"k"_s, accented } });
    EXPECT_TRUE(preview.endsWith(u"e\u0301..."_s));
    EXPECT_EQ(preview.size(), 6 + 151 * 2 + 3);
    EXPECT_FALSE(compactJSONPreview(jsonValue("\"text\"")));
    EXPECT_FALSE(compactJSONPreview(QJsonValue(QJsonValue::Undefined)));
}

TEST(PermissionBridgeText, DecisionTexts)
{
    using enum NativePermissionBridgeDecisionBehavior;
    const QJsonValue input = jsonValue(R"({"file_path":"/a","content":"x"})");
    EXPECT_EQ(
        permissionDecisionText(deny, input), uR"({"behavior":"deny","message":"Permission denied in Corvane."})"_s);
    EXPECT_EQ(permissionDecisionText(allow, input),
        uR"({"behavior":"allow","updatedInput":{"content":"x","file_path":"/a"}})"_s);
    EXPECT_EQ(permissionDecisionText(allow, jsonValue("[1]")), uR"({"behavior":"allow","updatedInput":[1]})"_s);
    EXPECT_EQ(permissionDecisionText(allow, jsonValue("\"x\"")), uR"({"behavior":"allow"})"_s);
    EXPECT_EQ(permissionDecisionText(allow, QJsonValue(QJsonValue::Undefined)), uR"({"behavior":"allow"})"_s);
}
