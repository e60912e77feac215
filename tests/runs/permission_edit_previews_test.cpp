#include "runs/permission_edit_previews.h"
#include "runs_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PermissionEditPreviews;
using namespace RunsTest;

namespace {

QString lines(std::initializer_list<const char *> pieces)
{
    QStringList joined;
    for (const char *piece : pieces)
        joined.append(QString::fromUtf8(piece));
    return joined.join(u'\n');
}

QStringList ids(const QList<GitDiffLine> &rows)
{
    QStringList result;
    for (const GitDiffLine &row : rows)
        result.append(row.id);
    return result;
}

PermissionStructuredEditCandidate candidate(const char *tool)
{
    PermissionStructuredEditCandidate made;
    made.resolvedPath = u"/work/Project/a.txt"_s;
    made.requestedToolName = QString::fromLatin1(tool);
    return made;
}

} // namespace

TEST(PermissionEditPreviews, ApplyPatchHunksWithoutRangesFallBackToPlainRows)
{
    const auto preview = parseApplyPatch(
        lines({ "*** Begin Patch", "*** Update File: src/a.txt", "@@", "-old", "+new", "*** End Patch" }));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->summary, (AgentRunSummary{ 1, 1, 1 }));
    ASSERT_EQ(preview->files.size(), 1);
    const PermissionEditPreviewFile &file = preview->files.first();
    EXPECT_EQ(file.id, u"src/a.txt"_s);
    EXPECT_EQ(file.kind, PermissionEditPreviewChangeKind::Edited);
    EXPECT_EQ(file.originalPath, std::nullopt);
    EXPECT_EQ(ids(file.diffLines), (QStringList{ u"fallback-0"_s, u"fallback-1"_s, u"fallback-truncated-2"_s }));
    EXPECT_EQ(describeRows(file.diffLines), (QStringList{ u"del - - old"_s, u"add - - new"_s, u"trunc 1"_s }));

    const PermissionPatchAccumulator section{ u"src/a.txt"_s, u"src/a.txt"_s, PermissionEditPreviewChangeKind::Edited,
        1, 1, { u"@@"_s, u"-old"_s, u"+new"_s } };
    EXPECT_EQ(unifiedDiffText(section),
        lines({ "diff --git a/src/a.txt b/src/a.txt", "--- a/src/a.txt", "+++ b/src/a.txt", "@@", "-old", "+new" }));
}

TEST(PermissionEditPreviews, SectionsOfEveryKind)
{
    const auto preview = parseApplyPatch(lines(
        { "text before the patch", "*** Begin Patch", "*** Update File: a.txt", "*** Move to: b.txt", "@@", " keep",
            "*** Update File: same.txt", "*** Move to: same.txt", "*** Add File: new.md", "+one", "+two", "+three",
            "*** Add File: empty.md", "*** Delete File: old.md", "*** Update File:   ", "*** Update File: plus.c",
            "@@ -1,2 +1,4 @@", " int i;", "+++i;", "+--j;", " f();", "*** End Patch" }));
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->files.size(), 6);
    const auto &renamed = preview->files[0];
    EXPECT_EQ(renamed.id, u"a.txt->b.txt"_s);
    EXPECT_EQ(renamed.path, u"b.txt"_s);
    EXPECT_EQ(renamed.originalPath, u"a.txt"_s);
    EXPECT_EQ(renamed.kind, PermissionEditPreviewChangeKind::Renamed);

    const auto &movedInPlace = preview->files[1];
    EXPECT_EQ(movedInPlace.id, u"same.txt"_s);
    EXPECT_EQ(movedInPlace.kind, PermissionEditPreviewChangeKind::Renamed);
    EXPECT_EQ(movedInPlace.originalPath, std::nullopt);

    const auto &added = preview->files[2];
    EXPECT_EQ(added.kind, PermissionEditPreviewChangeKind::Added);
    EXPECT_EQ(added.additions, 3);
    EXPECT_EQ(describeRows(added.diffLines), (QStringList{ u"add - 1 one"_s, u"add - 2 two"_s, u"add - 3 three"_s }));

    const auto &empty = preview->files[3];
    EXPECT_EQ(empty.kind, PermissionEditPreviewChangeKind::Added);
    EXPECT_TRUE(empty.diffLines.isEmpty()) << "an added file without lines has no diff text";

    EXPECT_EQ(preview->files[4].kind, PermissionEditPreviewChangeKind::Deleted);
    EXPECT_EQ(preview->files[4].path, u"old.md"_s);

    // The blank header started no section, so plus.c follows old.md; its added lines that begin
    // with "++" and "--" count and show like any other.
    const auto &plus = preview->files[5];
    EXPECT_EQ(plus.path, u"plus.c"_s);
    EXPECT_EQ(plus.additions, 2);
    EXPECT_EQ(describeRows(plus.diffLines),
        (QStringList{ u"ctx 1 1 int i;"_s, u"add - 2 ++i;"_s, u"add - 3 --j;"_s, u"ctx 2 4 f();"_s }));
    EXPECT_EQ(preview->summary, (AgentRunSummary{ 6, 5, 0 }));

    EXPECT_FALSE(parseApplyPatch(lines({ "*** Begin Patch", "+orphan", "*** End Patch" })));
    EXPECT_FALSE(parseApplyPatch(u"*** Update File:  \n@@\n+x"_s));
}

TEST(PermissionEditPreviews, UnifiedTextsOfSectionsWithoutHunkHeaders)
{
    using Kind = PermissionEditPreviewChangeKind;
    struct Case {
        const char *name;
        PermissionPatchAccumulator section;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "Added", { u"new.md"_s, u"new.md"_s, Kind::Added, 3, 0, { u"+a"_s, u"+b"_s, u"+c"_s } },
            lines({ "diff --git a/new.md b/new.md", "--- /dev/null", "+++ b/new.md", "@@ -0,0 +1,3 @@", "+a", "+b",
                "+c" }) },
        { "AddedWithoutBody", { u"new.md"_s, u"new.md"_s, Kind::Added, 0, 0, {} }, std::nullopt },
        { "DeletedWithoutBody", { u"old.md"_s, u"old.md"_s, Kind::Deleted, 0, 0, {} },
            lines({ "diff --git a/old.md b/old.md", "--- a/old.md", "+++ /dev/null", "@@ -1,1 +0,0 @@" }) },
        { "EditedOneAddition", { u"e.txt"_s, u"e.txt"_s, Kind::Edited, 1, 0, { u"+x"_s } },
            lines({ "diff --git a/e.txt b/e.txt", "--- a/e.txt", "+++ b/e.txt", "@@ -1,1 +1,1 @@", "+x" }) },
        { "Renamed", { u" a.txt "_s, u"b.txt"_s, Kind::Renamed, 0, 2, { u"@@ fn"_s, u"-x"_s, u"-y"_s } },
            lines({ "diff --git a/a.txt b/b.txt", "rename from a.txt", "rename to b.txt", "--- a/a.txt", "+++ b/b.txt",
                "@@ fn", "-x", "-y" }) },
        { "BlankPath", { u"a"_s, u"  "_s, Kind::Edited, 1, 1, { u"+x"_s } }, std::nullopt },
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(unifiedDiffText(testCase.section), testCase.expected) << testCase.name;
    EXPECT_EQ(permissionEditPreviewFile(cases[5].section), std::nullopt);
}

TEST(PermissionEditPreviews, EnvelopesWithCarriageReturnsSplitPerLine)
{
    const auto preview
        = parseApplyPatch(u"*** Begin Patch\r\n*** Update File: a.txt\r\n@@\r\n-old\r\n+new\r\n*** End Patch\r\n"_s);
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->files.size(), 1);
    EXPECT_EQ(preview->files[0].path, u"a.txt"_s);
    EXPECT_EQ(preview->summary, (AgentRunSummary{ 1, 1, 1 }));
}

TEST(PermissionEditPreviews, FallbackRowsStopAtTheLimit)
{
    const QStringList body{ u"+a"_s, u"-b"_s, u" c"_s, u"+d"_s };
    EXPECT_EQ(
        ids(fallbackDiffLines(body, 2)), (QStringList{ u"fallback-0"_s, u"fallback-1"_s, u"fallback-truncated-2"_s }));
    EXPECT_EQ(fallbackDiffLines(body, 2).last().kind, GitDiffLine::Kind::truncated(2));
    EXPECT_EQ(describeRows(fallbackDiffLines(body, 10)),
        (QStringList{ u"add - - a"_s, u"del - - b"_s, u"ctx - - c"_s, u"add - - d"_s }));
}

TEST(PermissionEditPreviews, ProposedTextOfEachEditForm)
{
    struct Case {
        const char *name;
        PermissionStructuredEditCandidate edit;
        QString current;
        std::optional<QString> expected;
    };
    auto replace = candidate("edit");
    replace.oldText = u"foo"_s;
    replace.replacementText = u"bar"_s;
    auto wholeFile = replace;
    wholeFile.oldText = QString();
    auto insert = candidate("insert");
    insert.insertLine = 2;
    insert.contentText = u"X"_s;
    auto append = candidate("append");
    append.shouldAppend = true;
    append.contentText = u"x"_s;
    auto remove = append;
    remove.isDelete = true;
    auto replaceFile = candidate("replace_file");
    replaceFile.contentText = u"new"_s;
    auto write = replaceFile;
    write.requestedToolName = u"write"_s;
    auto bareReplacement = candidate("other");
    bareReplacement.replacementText = u"whole"_s;
    const Case cases[] = {
        { "FirstOccurrence", replace, u"a foo b foo"_s, u"a bar b foo"_s },
        { "OldTextMissing", replace, u"abc"_s, std::nullopt },
        { "EmptyOldText", wholeFile, u"anything"_s, u"bar"_s },
        { "Insert", insert, u"a\nb\nc"_s, u"a\nX\nb\nc"_s },
        { "AppendToEmpty", append, QString(), u"x"_s },
        { "AppendAddsLineFeed", append, u"a"_s, u"a\nx"_s },
        { "AppendKeepsLineFeed", append, u"a\n"_s, u"a\nx"_s },
        { "Delete", remove, u"a"_s, QString() },
        { "ReplaceOnEmptyFile", replaceFile, QString(), std::nullopt },
        { "ReplaceOnFile", replaceFile, u"old"_s, u"new"_s },
        { "WriteOnEmptyFile", write, QString(), u"new"_s },
        { "BareReplacement", bareReplacement, u"old"_s, u"whole"_s },
        { "NothingUsable", candidate("edit"), u"old"_s, std::nullopt },
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(proposedFileText(testCase.edit, testCase.current), testCase.expected) << testCase.name;
}

TEST(PermissionEditPreviews, InsertingLines)
{
    const QString base = u"a\nb\nc"_s;
    struct Case {
        qint64 line;
        QString expected;
    };
    for (const Case &testCase : { Case{ 1, u"X\na\nb\nc"_s }, Case{ 0, u"X\na\nb\nc"_s }, Case{ 2, u"a\nX\nb\nc"_s },
             Case{ 10, u"a\nb\nc\nX"_s } })
        EXPECT_EQ(insertingLines(u"X"_s, base, testCase.line), testCase.expected) << testCase.line;
    EXPECT_EQ(insertingLines(u"X\nY"_s, u"a\r\nb\r\n"_s, 2), u"a\r\nX\nY\nb\r\n"_s) << "a CR LF text has its lines too";
}

TEST(PermissionEditPreviews, EditSignaturesIdentifyTheSameEdit)
{
    auto first = candidate("edit");
    first.oldText = u"a"_s;
    auto second = first;
    second.resolvedPath = u"/WORK/project/A.TXT"_s;
    second.displayPath = u"elsewhere"_s;
    EXPECT_EQ(structuredEditSignature(first), structuredEditSignature(second));
    EXPECT_EQ(structuredEditSignature(first),
        u"/work/project/a.txt\u001Fa\u001F\u001F\u001F\u001Fno-append\u001Fno-delete"_s);
    second.insertLine = 3;
    EXPECT_NE(structuredEditSignature(first), structuredEditSignature(second));
}

TEST(PermissionEditPreviews, InlineRowsFoldContextAndStopAtTheLimit)
{
    EXPECT_TRUE(permissionInlineDiffLines(u"same\n"_s, u"same\n"_s).isEmpty());

    QStringList hundred;
    for (int line = 1; line <= 100; ++line)
        hundred.append(u"line %1"_s.arg(line));
    QStringList changed = hundred;
    changed[49] = u"line fifty"_s;
    const QList<GitDiffLine> rows = permissionInlineDiffLines(hundred.join(u'\n'), changed.join(u'\n'));
    EXPECT_EQ(describeRows(rows),
        (QStringList{ u"omit 46"_s, u"ctx 47 47 line 47"_s, u"ctx 48 48 line 48"_s, u"ctx 49 49 line 49"_s,
            u"del 50 - line 50"_s, u"add - 50 line fifty"_s, u"ctx 51 51 line 51"_s, u"ctx 52 52 line 52"_s,
            u"ctx 53 53 line 53"_s, u"omit 47"_s }));
    EXPECT_EQ(rows.first().id, u"permission-inline-0"_s);
    EXPECT_EQ(rows.last().id, u"permission-inline-9"_s);
    EXPECT_TRUE(std::none_of(rows.cbegin(), rows.cend(), [](const GitDiffLine &row) { return row.actionPatchID; }));

    QStringList many;
    for (int line = 1; line <= 300; ++line)
        many.append(u"new %1"_s.arg(line));
    const QList<GitDiffLine> capped = permissionInlineDiffLines(QString(), many.join(u'\n'));
    ASSERT_EQ(capped.size(), 221);
    EXPECT_EQ(describeRow(capped.first()), u"add - 1 new 1"_s) << "an empty file has no line to remove";
    EXPECT_EQ(capped.last().id, u"permission-inline-truncated-220"_s);
    EXPECT_EQ(capped.last().kind, GitDiffLine::Kind::truncated(300 - 220));
    EXPECT_TRUE(permissionInlineRows({}, 220).isEmpty());
    EXPECT_TRUE(permissionInlineRows({ InlineDiffRow{ GitDiffLine::Kind::addition(), {}, 1, u"x"_s } }, 0).isEmpty());
}
