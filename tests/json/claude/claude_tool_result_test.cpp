#include "json/claude/claude_tool_result.h"
#include "json_literal.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using JsonAccess::QtJson;
using JsonAccess::SimdJson;

namespace {

// What the readers make of a record: the hunks chosen, as "oldStart,oldLines,newStart,newLines:
// line|line", one per hunk; "no result" or "no patch" when a reader gives nothing.
template <class J> QStringList readPatch(const typename J::Value &record)
{
    const auto result = ClaudeRecords::toolUseResult<J>(record);
    if (!result)
        return { u"no result"_s };
    const auto hunks = ClaudeRecords::structuredPatchHunks<J>(*result);
    if (!hunks)
        return { u"no patch"_s };
    QStringList described;
    for (const auto &hunk : *hunks) {
        const ClaudeRecords::PatchHunkRange range = ClaudeRecords::patchHunkRange<J>(hunk);
        QStringList lines;
        ClaudeRecords::forEachPatchLine<J>(hunk, [&lines](const QString &line) { lines.append(line); });
        described.append(
            u"%1,%2,%3,%4:"_s.arg(range.oldStart).arg(range.oldLines).arg(range.newStart).arg(range.newLines)
            + lines.join(u'|'));
    }
    return described;
}

struct PatchCase {
    const char *name;
    const char *record;
    QStringList expected;
};

class ClaudeToolResult : public testing::TestWithParam<PatchCase>
{
};

} // namespace

// Both JSON libraries read the same shapes the same way: the stream parser reads Qt JSON, the
// transcript reader simdjson.
TEST_P(ClaudeToolResult, ReadsTheSameWithBothLibraries)
{
    const PatchCase &c = GetParam();
    EXPECT_EQ(readPatch<QtJson>(jsonValue(c.record)), c.expected) << "Qt JSON";
    JsonAccess::SimdParser parser;
    const auto root = parser.parse(QByteArrayView(c.record));
    ASSERT_TRUE(root);
    EXPECT_EQ(readPatch<SimdJson>(*root), c.expected) << "simdjson";
}

INSTANTIATE_TEST_SUITE_P(ClaudeRecords, ClaudeToolResult,
    testing::Values(PatchCase{ "TranscriptSpelling",
                        R"({"toolUseResult":{"structuredPatch":[{"oldStart":3,"oldLines":1,"newStart":3,"newLines":2,
                "lines":[" a","-b","+c","+d"]}]}})",
                        { u"3,1,3,2: a|-b|+c|+d"_s } },
        PatchCase{ "StreamSpellingsAndSnakeNumbers",
            R"({"tool_use_result":{"structured_patch":[{"old_start":"7","new_lines":1,"lines":["+x",5,null]}]}})",
            { u"7,0,1,1:+x"_s } },
        PatchCase{ "CamelNumberPresentButNullFallsBack", R"({"toolUseResult":{"structuredPatch":[{"oldStart":null,
            "old_start":9}]}})",
            { u"1,0,1,0:"_s } },
        PatchCase{ "ResultThatIsNoObject", R"({"toolUseResult":"Error: file not found","tool_use_result":[1]})",
            { u"no result"_s } },
        PatchCase{ "TranscriptSpellingWins",
            R"({"toolUseResult":{"structuredPatch":[]},"tool_use_result":{"structuredPatch":[{"lines":["+a"]}]}})",
            QStringList() },
        PatchCase{ "ListOfOnlyObjectsPreferred",
            R"({"toolUseResult":{"structuredPatch":[{"lines":["+a"]},1],"structured_patch":[{"lines":["-b"]}]}})",
            { u"1,0,1,0:-b"_s } },
        PatchCase{ "MixedListKeepsItsObjects", R"({"toolUseResult":{"structuredPatch":[2,{"lines":["+a"]}]}})",
            { u"1,0,1,0:+a"_s } },
        PatchCase{ "NoHunkAnywhere", R"({"toolUseResult":{"structuredPatch":[1,2],"structured_patch":"x"}})",
            { u"no patch"_s } }),
    [](const auto &info) { return std::string(info.param.name); });
