#include "storage/detail/claude_edit_extraction.h"
#include "storage_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

ParsedToolUse toolUse(const QString &name, std::optional<QString> path = std::nullopt)
{
    return { u"toolu_1"_s, name, QString(), std::move(path) };
}

QJsonObject withResult(const char *toolUseResult)
{
    QJsonObject record = jsonObject(R"({"type":"user"})");
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(toolUseResult));
    record.insert("toolUseResult"_L1,
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(QString::fromUtf8(toolUseResult)));
    return record;
}

QList<GitDiffLine::KindType> kinds(const QList<GitDiffLine> &rows)
{
    QList<GitDiffLine::KindType> types;
    for (const GitDiffLine &row : rows)
        types.append(row.kind.type());
    return types;
}

} // namespace

TEST(ClaudeEditExtraction, StructuredPatchGivesCountsAndParsedRows)
{
    const auto edit = editedFileFromToolResult(withResult(R"({"filePath":"/w/a.txt","originalFile":"x",
            "structuredPatch":[{"oldStart":3,"oldLines":3,"newStart":3,"newLines":4,
            "lines":[" keep","-old 1","-old 2","+new 1","+new 2","+new 3"]}]})"),
        u"The file /w/a.txt has been updated successfully."_s, toolUse(u"Edit"_s), u"/w"_s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->path, u"/w/a.txt"_s);
    EXPECT_EQ(edit->additions, 3);
    EXPECT_EQ(edit->deletions, 2);
    using K = GitDiffLine::KindType;
    EXPECT_EQ(kinds(edit->diffLines),
        (QList<K>{ K::OmittedContext, K::Context, K::Deletion, K::Deletion, K::Addition, K::Addition, K::Addition }));
    EXPECT_EQ(edit->diffLines[1].oldLineNumber, 3);
    EXPECT_EQ(edit->diffLines[4].newLineNumber, 4);
}

TEST(ClaudeEditExtraction, CreationWithoutPatchGivesSimpleRows)
{
    const auto edit = editedFileFromToolResult(
        withResult(R"({"type":"create","filePath":"/w/src/greeting.txt","content":"one\ntwo\nthree\n",
            "structuredPatch":[],"originalFile":null})"),
        u"File created successfully at: /w/src/greeting.txt"_s, toolUse(u"Write"_s), u"/w"_s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->additions, 3);
    EXPECT_EQ(edit->deletions, 0);
    ASSERT_EQ(edit->diffLines.size(), 3);
    for (qsizetype index = 0; index < 3; ++index) {
        EXPECT_EQ(edit->diffLines[index].id, u"simple-add-"_s + QString::number(index));
        EXPECT_EQ(edit->diffLines[index].kind, GitDiffLine::Kind::addition());
        EXPECT_EQ(edit->diffLines[index].newLineNumber, index + 1);
        EXPECT_EQ(edit->diffLines[index].oldLineNumber, std::nullopt);
    }
    EXPECT_EQ(edit->diffLines[2].text, u"three"_s);
}

namespace {

// What a case checks of an edit: path, counts and how many diff rows it carries.
struct EditShape {
    QString path;
    qint64 additions = 0;
    qint64 deletions = 0;
    qsizetype rows = 0;
    bool operator==(const EditShape &) const = default;
};

std::optional<EditShape> shapeOf(const std::optional<ExtractedFileEdit> &edit)
{
    if (!edit)
        return std::nullopt;
    return EditShape{ edit->path, edit->additions, edit->deletions, edit->diffLines.size() };
}

void PrintTo(const EditShape &shape, std::ostream *out)
{
    *out << shape.path.toStdString() << " +" << shape.additions << " -" << shape.deletions << " rows " << shape.rows;
}

struct ExtractionCase {
    const char *name;
    const char *toolUseResult; // JSON object text, or a plain string stored as is; null for none
    QString resultText;
    std::optional<ParsedToolUse> toolUse;
    QString folder;
    std::optional<EditShape> expected;
};

class EditExtraction : public testing::TestWithParam<ExtractionCase>
{
};

} // namespace

TEST_P(EditExtraction, Extracts)
{
    const ExtractionCase &c = GetParam();
    const QJsonObject record = c.toolUseResult ? withResult(c.toolUseResult) : jsonObject(R"({"type":"user"})");
    EXPECT_EQ(shapeOf(editedFileFromToolResult(record, c.resultText, c.toolUse, c.folder)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ClaudeEditExtraction, EditExtraction,
    testing::Values(
        ExtractionCase{ "BlankContentWithSuccessPhrase", R"({"type":"create","filePath":"/w/a","content":"  "})",
            u"FILE CREATED SUCCESSFULLY at /w/a"_s, toolUse(u"Write"_s), u"/w"_s, EditShape{ u"/w/a"_s, 1, 0, 0 } },
        ExtractionCase{ "ContextOnlyPatchFallsToTheTexts",
            R"({"filePath":"/w/a","originalFile":"a\nb\nc","newString":"a\nx",
                "structuredPatch":[{"oldStart":1,"oldLines":1,"newStart":1,"newLines":1,"lines":[" a"]}]})",
            QString(), toolUse(u"Edit"_s), u"/w"_s, EditShape{ u"/w/a"_s, 1, 2, 0 } },
        ExtractionCase{ "IdenticalTextsNeedASuccessPhrase",
            R"({"filePath":"/w/a","oldString":"same","newString":"same"})", u"The file has been updated."_s,
            toolUse(u"Edit"_s), u"/w"_s, EditShape{ u"/w/a"_s, 1, 0, 0 } },
        ExtractionCase{ "IdenticalTextsWithoutPhrase", R"({"filePath":"/w/a","oldString":"same","newString":"same"})",
            u"ok"_s, toolUse(u"Edit"_s), u"/w"_s, std::nullopt },
        ExtractionCase{ "NonEditToolWithoutObjectIgnoresThePhrase", nullptr, u"updated successfully"_s,
            toolUse(u"Bash"_s, u"/w/a"_s), u"/w"_s, std::nullopt },
        ExtractionCase{
            "UnpairedResultWithoutObject", nullptr, u"updated successfully"_s, std::nullopt, u"/w"_s, std::nullopt },
        ExtractionCase{ "NonEditToolWithObjectAndPatch",
            R"({"filePath":"/w/b","structuredPatch":[{"oldStart":1,"oldLines":0,"newStart":1,"newLines":1,"lines":["+x"]}]})",
            QString(), toolUse(u"Bash"_s), u"/w"_s, EditShape{ u"/w/b"_s, 1, 0, 1 } },
        ExtractionCase{ "ContentSearchNamesNoFile",
            R"({"mode":"content","numFiles":0,"filenames":[],"content":"src/a.txt:1:a needle","numLines":1})",
            u"src/a.txt:1:a needle"_s, toolUse(u"Grep"_s, u"src"_s), u"/w"_s, std::nullopt },
        ExtractionCase{ "ReadOfATextThatSaysUpdated", R"({"type":"text","file":{"filePath":"/w/NEWS","content":"x"}})",
            u"1\tThe record has been updated successfully."_s, toolUse(u"Read"_s, u"/w/NEWS"_s), u"/w"_s,
            std::nullopt },
        ExtractionCase{ "UnpairedResultWithPathAndPhrase", R"({"filePath":"/w/a"})", u"File created successfully"_s,
            std::nullopt, u"/w"_s, EditShape{ u"/w/a"_s, 1, 0, 0 } },
        ExtractionCase{ "DeniedWriteStringResult",
            "Error: Claude requested permissions to write to /w/c.toml, but you haven't granted it yet.",
            u"Claude requested permissions to write to /w/c.toml, but you haven't granted it yet."_s,
            toolUse(u"Write"_s, u"/w/c.toml"_s), u"/w"_s, std::nullopt },
        ExtractionCase{ "EditPathFromTheToolUse", nullptr, u"The file has been updated successfully."_s,
            toolUse(u"Edit"_s, u"src/a.txt"_s), u"/w/app"_s, EditShape{ u"/w/app/src/a.txt"_s, 1, 0, 0 } },
        ExtractionCase{ "RelativePathWithoutFolder", R"({"file_path":"src/a.txt","content":"x"})", QString(),
            toolUse(u"Write"_s), QString(), std::nullopt },
        ExtractionCase{ "DeletionKeepsOldLines", R"({"type":"delete","filePath":"/w/d","originalFile":"1\n2"})",
            QString(), toolUse(u"Write"_s), u"/w"_s, EditShape{ u"/w/d"_s, 0, 2, 2 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClaudeEditExtraction, ResolvedPaths)
{
    struct Case {
        QString path;
        QString folder;
        std::optional<QString> expected;
    };
    const QList<Case> cases{
        { u"src/a.txt"_s, u"/w/app"_s, u"/w/app/src/a.txt"_s },
        { u"src/a.txt"_s, u" /w/app/ "_s, u"/w/app/src/a.txt"_s },
        { u"./src/../lib//b.c"_s, u"/w/app"_s, u"/w/app/lib/b.c"_s },
        { u" /x/./y/../z.c "_s, QString(), u"/x/z.c"_s },
        { u"/a//b/"_s, u"/w"_s, u"/a/b"_s },
        { u"src/a.txt"_s, u"  "_s, std::nullopt },
        { u"  "_s, u"/w"_s, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolvedEditPath(c.path, c.folder), c.expected) << c.path.toStdString();
}

TEST(ClaudeEditExtraction, StructuredPatchKeys)
{
    const auto hunks = [](const char *json) { return structuredPatchHunks(jsonObject(json)); };
    EXPECT_EQ(hunks(R"({"structuredPatch":[]})"), QList<QJsonObject>{});
    EXPECT_EQ(
        hunks(R"({"structuredPatch":[{"a":1}],"structured_patch":[{"b":2}]})")->first().keys(), QStringList{ u"a"_s });
    EXPECT_EQ(hunks(R"({"structuredPatch":[1,{"a":1}],"structured_patch":[{"b":2}]})")->first().keys(),
        QStringList{ u"b"_s });
    EXPECT_EQ(hunks(R"({"structuredPatch":[1,{"a":1}]})")->size(), 1);
    EXPECT_EQ(hunks(R"({"structuredPatch":[1],"structured_patch":[{"b":2}]})")->first().keys(), QStringList{ u"b"_s });
    EXPECT_EQ(hunks(R"({"structuredPatch":[1],"structured_patch":[2]})"), std::nullopt);
    EXPECT_EQ(hunks(R"({"structuredPatch":"x"})"), std::nullopt);
    EXPECT_EQ(structuredPatchHunks(std::nullopt), std::nullopt);
}

TEST(ClaudeEditExtraction, UnifiedDiffHeadersAndHunkNumbers)
{
    const QList<QJsonObject> hunks{ jsonObject(R"({"old_start":4,"oldStart":"x","newStart":"7","new_lines":2,
        "lines":["-a","+b",3,"+c"]})"),
        jsonObject(R"({"lines":"not a list"})") };
    EXPECT_EQ(unifiedDiffText(u" /p/x.c "_s, hunks, jsonObject(R"({"originalFile":"a"})")),
        u"--- a//p/x.c\n+++ b//p/x.c\n@@ -1,0 +7,2 @@\n-a\n+b\n+c\n@@ -1,0 +1,0 @@"_s);
    EXPECT_EQ(unifiedDiffText(u"x.c"_s, {}, jsonObject(R"({"type":"Create","originalFile":"a"})")),
        u"--- /dev/null\n+++ b/x.c"_s);
    EXPECT_EQ(unifiedDiffText(u"x.c"_s, {}, jsonObject(R"({"type":"delete","originalFile":"a"})")),
        u"--- a/x.c\n+++ /dev/null"_s);
    EXPECT_EQ(unifiedDiffText(u"  "_s, {}, std::nullopt), std::nullopt);
}

TEST(ClaudeEditExtraction, PatchLongerThanTheRowLimitCountsTheReturnedRows)
{
    QJsonArray lines;
    for (int index = 0; index < 300; ++index)
        lines.append(index < 200 ? u"+added %1"_s.arg(index) : u"-removed %1"_s.arg(index));
    QJsonObject result{ { "filePath"_L1, "/w/big.txt"_L1 }, { "originalFile"_L1, "x"_L1 },
        { "structuredPatch"_L1,
            QJsonArray{ QJsonObject{ { "oldStart"_L1, 1 }, { "oldLines"_L1, 100 }, { "newStart"_L1, 1 },
                { "newLines"_L1, 200 }, { "lines"_L1, lines } } } } };
    QJsonObject record{ { "type"_L1, "user"_L1 }, { "toolUseResult"_L1, result } };
    const auto edit = editedFileFromToolResult(record, QString(), toolUse(u"Edit"_s), u"/w"_s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->additions, 200);
    EXPECT_EQ(edit->deletions, 20);
    EXPECT_EQ(edit->diffLines.size(), structuredPatchRowLimit + 1);
    EXPECT_EQ(edit->diffLines.last().kind.type(), GitDiffLine::KindType::Truncated);
}
