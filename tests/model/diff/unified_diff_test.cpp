#include "model/diff/unified_diff.h"
#include "qt_test_printers.h"
#include "test_environment.h"
#include "test_repository.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace UnifiedDiff;

namespace {

QString lines(std::initializer_list<const char *> pieces)
{
    QStringList joined;
    for (const char *piece : pieces)
        joined.append(QString::fromUtf8(piece));
    return joined.join(u'\n');
}

// One row as "id|kind|old|new|text|patch", so a whole parse reads as a table.
QString describe(const GitDiffLine &row)
{
    QString kind;
    switch (row.kind.type()) {
    case GitDiffLine::KindType::Context:
        kind = u"ctx"_s;
        break;
    case GitDiffLine::KindType::Addition:
        kind = u"add"_s;
        break;
    case GitDiffLine::KindType::Deletion:
        kind = u"del"_s;
        break;
    case GitDiffLine::KindType::OmittedContext:
        kind = u"omit %1"_s.arg(row.kind.count());
        break;
    case GitDiffLine::KindType::Truncated:
        kind = u"trunc %1"_s.arg(row.kind.remaining());
        break;
    }
    const auto number = [](std::optional<qint64> value) { return value ? QString::number(*value) : QString(); };
    return QStringList{ row.id, kind, number(row.oldLineNumber), number(row.newLineNumber), row.text,
        row.actionPatchID.value_or(QString()) }
        .join(u'|');
}

QStringList describe(const QList<GitDiffLine> &rows)
{
    QStringList described;
    for (const GitDiffLine &row : rows)
        described.append(describe(row));
    return described;
}

} // namespace

TEST(UnifiedDiff, HunkHeadersReadTheirRanges)
{
    struct Case {
        const char *line;
        std::optional<HunkHeader> expected;
    };
    const Case cases[] = {
        { "@@ -1 +1 @@", HunkHeader{ 1, 1, 1, 1 } },
        { "@@ -0,0 +1,3 @@", HunkHeader{ 0, 0, 1, 3 } },
        { "@@ -12,7 +12,9 @@ void f()", HunkHeader{ 12, 7, 12, 9 } },
        { "@@@ -3,2 +3,0 @@", HunkHeader{ 3, 2, 3, 0 } },
        { "@@ -5,99999999999 +5 @@", HunkHeader{ 5, 1, 5, 1 } },
        { "@@ -99999999999,1 +1 @@", std::nullopt },
        { " @@ -1 +1 @@", std::nullopt },
        { "@@ -a +1 @@", std::nullopt },
        { "@@ bare @@", std::nullopt },
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(parseHunkHeader(QString::fromLatin1(testCase.line)), testCase.expected) << testCase.line;
}

TEST(UnifiedDiff, OmittedRowsStandForTheLinesBetweenHunks)
{
    struct Case {
        const char *name;
        QStringList headers;
        QList<qint64> omitted;
    };
    const Case cases[] = {
        { "FirstHunkAtTen", { u"@@ -10,3 +10,3 @@"_s }, { 9 } },
        { "NewFile", { u"@@ -0,0 +1,3 @@"_s }, {} },
        { "GapTakesTheLargerSide", { u"@@ -1,3 +1,3 @@"_s, u"@@ -20,3 +21,3 @@"_s }, { 17 } },
        { "AdjacentHunks", { u"@@ -1,3 +1,3 @@"_s, u"@@ -4,3 +4,3 @@"_s }, {} },
        { "HeadersWithoutCounts", { u"@@ -1 +1 @@"_s, u"@@ -3 +3 @@"_s }, { 1 } },
    };
    for (const Case &testCase : cases) {
        QStringList text{ u"--- a/f"_s, u"+++ b/f"_s };
        for (const QString &header : testCase.headers)
            text << header << u" x"_s << u" y"_s << u" z"_s;
        QList<qint64> omitted;
        for (const GitDiffLine &row : parseUnifiedDiffLines(text.join(u'\n'), 1200).rows) {
            if (row.kind.type() == GitDiffLine::KindType::OmittedContext)
                omitted.append(row.kind.count());
        }
        EXPECT_EQ(omitted, testCase.omitted) << testCase.name;
    }
}

TEST(UnifiedDiff, RowsOfJoinedWorkingTreeAndStagedDiffs)
{
    // A removed "-- note" and an added "++i;" are changes like any other; the file header of the
    // staged diff joined after the working-tree diff gives no rows, and its hunk continues the
    // hunk numbering.
    const QString text
        = lines({ "diff --git a/f b/f", "--- a/f", "+++ b/f", "@@ -3,4 +3,5 @@ top", " a", "--- note", "+++i;", "+x",
            " b", " c", "diff --git a/f b/f", "index 1..2 100644", "--- a/f", "+++ b/f", "@@ -8 +9 @@", "-z", "+Z" });
    const ParsedUnifiedDiff parsed = parseUnifiedDiffLines(text, 1200);
    EXPECT_EQ(describe(parsed.rows),
        (QStringList{ u"0|omit 2||||"_s, u"1|ctx|3|3|a|"_s, u"2|del|4||-- note|h0-1"_s, u"3|add||4|++i;|h0-1"_s,
            u"4|add||5|x|h0-1"_s, u"5|ctx|5|6|b|"_s, u"6|ctx|6|7|c|"_s, u"7|omit 1||||"_s, u"8|del|8||z|h1-0"_s,
            u"9|add||9|Z|h1-0"_s }));
    EXPECT_EQ(parsed.patchesByID.keys().size(), 2);
    EXPECT_EQ(parsed.patchesByID.value(u"h0-1"_s),
        lines({ "diff --git a/f b/f", "--- a/f", "+++ b/f", "@@ -3,4 +3,5 @@", " a", "--- note", "+++i;", "+x", " b",
            " c", "" }))
        << "the staged diff's header lines stay out of the working-tree hunk's patch";
    EXPECT_EQ(parsed.patchesByID.value(u"h1-0"_s),
        lines({ "diff --git a/f b/f", "--- a/f", "+++ b/f", "@@ -8,1 +9,1 @@", "-z", "+Z", "" }));
}

TEST(UnifiedDiff, RowLimitEndsWithOneTruncationRow)
{
    const QString text
        = lines({ "--- a/f", "+++ b/f", "@@ -1,2 +1,3 @@", "-a", "-b", "+c", "+d", "+e", "@@ -10 +11 @@", "-x", "+y" });
    const ParsedUnifiedDiff parsed = parseUnifiedDiffLines(text, 3);
    EXPECT_EQ(describe(parsed.rows),
        (QStringList{
            u"0|del|1||a|h0-0"_s, u"1|del|2||b|h0-0"_s, u"2|add||1|c|h0-0"_s, u"truncated-3|trunc 8||||"_s }));
    EXPECT_TRUE(parsed.patchesByID.contains(u"h0-0"_s)) << "the hunk that hit the limit still gets its patches";
    EXPECT_FALSE(parsed.patchesByID.contains(u"h1-0"_s)) << "later hunks are not parsed";

    EXPECT_EQ(describe(parseUnifiedDiffLines(text, 0).rows), QStringList{ u"truncated-0|trunc 11||||"_s });
}

TEST(UnifiedDiff, ManyBlocksInOneHunk)
{
    // One hunk of 80,000 one-line blocks between context lines: every block's patch used to count
    // the hunk from its start.
    const int blocks = 80'000;
    QString text = u"--- a/f\n+++ b/f\n@@ -1,%1 +1,%1 @@\n"_s.arg(2 * blocks);
    for (int i = 0; i < blocks; ++i)
        text += u" c%1\n-o%1\n+n%1\n"_s.arg(i);

    const ParsedUnifiedDiff all = parseUnifiedDiffLines(text, 4 * blocks);
    EXPECT_EQ(all.patchesByID.size(), blocks);
    const QString last = u"h0-%1"_s.arg(3 * (blocks - 1) + 1);
    EXPECT_EQ(all.patchesByID.value(last),
        u"--- a/f\n+++ b/f\n@@ -%1,2 +%1,2 @@\n c%2\n-o%2\n+n%2\n"_s.arg(2 * blocks - 1).arg(blocks - 1));

    // Past the row limit no patch is built: no row could ever use it.
    const ParsedUnifiedDiff limited = parseUnifiedDiffLines(text, 1200);
    EXPECT_EQ(limited.patchesByID.size(), 400);
    for (const GitDiffLine &row : limited.rows) {
        if (row.actionPatchID) {
            EXPECT_TRUE(limited.patchesByID.contains(*row.actionPatchID)) << row.actionPatchID->toStdString();
        }
    }
}

TEST(UnifiedDiff, TextsWithoutUsableHunksGiveNothing)
{
    for (const QString &text : { QString(), lines({ "diff --git a/f b/f", "--- a/f", "+++ b/f" }),
             lines({ "--- a/f", "+++ b/f", "@@ nothing @@", "+a", "-b" }) }) {
        const ParsedUnifiedDiff parsed = parseUnifiedDiffLines(text, 1200);
        EXPECT_TRUE(parsed.rows.isEmpty()) << text.toStdString();
        EXPECT_TRUE(parsed.patchesByID.isEmpty()) << text.toStdString();
    }
    // An unparsable header is skipped together with its body; parsing goes on at the next one.
    const ParsedUnifiedDiff parsed
        = parseUnifiedDiffLines(lines({ "@@ -x @@", "+lost", "@@ -2 +2 @@", "-b", "+B" }), 1200);
    EXPECT_EQ(describe(parsed.rows), (QStringList{ u"0|omit 1||||"_s, u"1|del|2||b|h0-0"_s, u"2|add||2|B|h0-0"_s }));
}

TEST(UnifiedDiff, BlockPatchesTakeContextButNoOtherBlock)
{
    const QStringList header{ u"--- a/f"_s, u"+++ b/f"_s };
    {
        // Two removed lines and one added line at body indices 4-6: one block with three lines of
        // context on each side.
        const QString text = lines({ "--- a/f", "+++ b/f", "@@ -1,11 +1,10 @@", " a", " b", " c", " d", "-e", "-f",
            "+E", " g", " h", " i", " j", " k" });
        const ParsedUnifiedDiff parsed = parseUnifiedDiffLines(text, 1200);
        QStringList patchIDs;
        for (const GitDiffLine &row : parsed.rows)
            patchIDs.append(row.actionPatchID.value_or(u"-"_s));
        EXPECT_EQ(patchIDs.join(u' '), u"- - - - h0-4 h0-4 h0-4 - - - - -"_s);
        EXPECT_EQ(parsed.patchesByID.value(u"h0-4"_s),
            lines(
                { "--- a/f", "+++ b/f", "@@ -2,8 +2,7 @@", " b", " c", " d", "-e", "-f", "+E", " g", " h", " i", "" }));
    }
    {
        // Two blocks two context lines apart: each patch keeps the lines between them as context
        // and leaves the other block out, so staging one never stages half of the other.
        const QString text = lines({ "--- a/f", "+++ b/f", "@@ -1,10 +1,10 @@", " a", " b", " c", "-d", "+D", " e",
            " f", "-g", "+G", " h", " i", " j" });
        const ParsedUnifiedDiff parsed = parseUnifiedDiffLines(text, 1200);
        EXPECT_EQ(parsed.patchesByID.value(u"h0-3"_s),
            lines({ "--- a/f", "+++ b/f", "@@ -1,6 +1,6 @@", " a", " b", " c", "-d", "+D", " e", " f", "" }));
        EXPECT_EQ(parsed.patchesByID.value(u"h0-7"_s),
            lines({ "--- a/f", "+++ b/f", "@@ -5,6 +5,6 @@", " e", " f", "-g", "+G", " h", " i", " j", "" }));
    }
    {
        // The old last line without a final line feed replaced by two new lines is one block.
        const QString text = lines({ "--- a/f", "+++ b/f", "@@ -1,2 +1,3 @@", " a", "-b",
            "\\ No newline at end of file", "+b", "+c", "\\ No newline at end of file", "" });
        const ParsedUnifiedDiff parsed = parseUnifiedDiffLines(text, 1200);
        EXPECT_EQ(parsed.patchesByID.keys(), QStringList{ u"h0-1"_s });
        EXPECT_EQ(parsed.patchesByID.value(u"h0-1"_s),
            lines({ "--- a/f", "+++ b/f", "@@ -1,2 +1,3 @@", " a", "-b", "\\ No newline at end of file", "+b", "+c",
                "\\ No newline at end of file", "" }))
            << "the empty piece after the last line feed is not part of the patch";
    }
    EXPECT_EQ(buildBlockPatch(header, HunkHeader{ 1, 1, 1, 1 }, {}, {}, 0, 0), std::nullopt);
}

TEST(UnifiedDiff, RepositoryRelativePaths)
{
    const QString root = TestEnvironment::scratchHome() + u"/repo"_s;
    struct Case {
        QString path;
        QString expected;
    };
    const Case cases[] = {
        { root, u"."_s },
        { root + u"/"_s, u"."_s },
        { root + u"/src/./a.cpp"_s, u"src/a.cpp"_s },
        { u"  src/a.cpp \n"_s, u"src/a.cpp"_s },
        { u"~/repo/docs/x.md"_s, u"docs/x.md"_s },
        { u"/etc/../etc/hosts"_s, u"/etc/hosts"_s },
        { root + u"-other/f"_s, root + u"-other/f"_s },
        { u"../outside/f"_s, u"../outside/f"_s },
        { u"   "_s, u"   "_s },
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(repositoryRelativePath(testCase.path, root), testCase.expected) << testCase.path.toStdString();
    EXPECT_EQ(repositoryRelativePath(u"a"_s, root + u"/"_s), u"a"_s);
}

namespace {

// The repository of one block-patch case: its one file f.txt.
class GitRepository : public TestRepository
{
public:
    void write(const QByteArray &content) { TestRepository::write(u"f.txt"_s, content); }

    std::optional<QByteArray> workingFile() const { return read(u"f.txt"_s); }

    // The file's diff as the diff panel loads it: the working-tree diff and the staged diff, each
    // trimmed, or for an untracked file its diff against /dev/null as git printed it.
    QString fileDiff()
    {
        const QStringList options{ u"--no-color"_s, u"--unified=3"_s };
        QStringList parts;
        for (const QStringList &cached : { QStringList(), QStringList{ u"--cached"_s } }) {
            const QString part = QString::fromUtf8(
                git(QStringList{ u"diff"_s } + cached + options + QStringList{ u"--"_s, u"f.txt"_s }))
                                     .trimmed();
            if (!part.isEmpty())
                parts.append(part);
        }
        if (!parts.isEmpty())
            return parts.join(u'\n');
        return QString::fromUtf8(git(
            QStringList{ u"diff"_s, u"--no-index"_s } + options + QStringList{ u"--"_s, u"/dev/null"_s, u"f.txt"_s },
            {}, { 0, 1 }));
    }
};

QByteArray numberedLines(int count, const QHash<int, QByteArray> &replaced = {})
{
    QByteArray text;
    for (int line = 1; line <= count; ++line)
        text += replaced.value(line, "line " + QByteArray::number(line)) + '\n';
    return text;
}

struct PatchCase {
    const char *name;
    QByteArray committed; // empty: the file is untracked
    QByteArray staged; // empty: nothing staged
    QByteArray working;
    QString rowText; // a changed row of the block under test
    QByteArray indexAfterStaging;
    std::optional<QByteArray> workingAfterReverting;
};

} // namespace

class GitBlockPatches : public testing::TestWithParam<PatchCase>
{
protected:
    // The repository in the case's state and the patch of the block holding the case's row.
    QString prepare(GitRepository &repository)
    {
        const PatchCase &testCase = GetParam();
        if (!testCase.committed.isEmpty()) {
            repository.write(testCase.committed);
            repository.git({ u"add"_s, u"f.txt"_s });
            repository.git({ u"commit"_s, u"-q"_s, u"-m"_s, u"start"_s });
        }
        if (!testCase.staged.isEmpty()) {
            repository.write(testCase.staged);
            repository.git({ u"add"_s, u"f.txt"_s });
        }
        repository.write(testCase.working);

        const ParsedUnifiedDiff parsed = parseUnifiedDiffLines(repository.fileDiff(), 1200);
        for (const GitDiffLine &row : parsed.rows) {
            if (row.text == testCase.rowText && row.actionPatchID)
                return parsed.patchesByID.value(*row.actionPatchID);
        }
        ADD_FAILURE() << "no patch for the row " << testCase.rowText.toStdString();
        return {};
    }
};

TEST_P(GitBlockPatches, StageAndRevertExactlyTheirBlock)
{
    {
        GitRepository repository;
        const QString patch = prepare(repository);
        repository.git({ u"apply"_s, u"--cached"_s, u"-"_s }, patch.toUtf8());
        EXPECT_EQ(repository.git({ u"show"_s, u":f.txt"_s }), GetParam().indexAfterStaging) << patch.toStdString();
    }
    QDir(TestEnvironment::scratchHome() + u"/repo"_s).removeRecursively();
    {
        GitRepository repository;
        const QString patch = prepare(repository);
        repository.git({ u"apply"_s, u"-R"_s, u"-"_s }, patch.toUtf8());
        EXPECT_EQ(repository.workingFile(), GetParam().workingAfterReverting) << patch.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(RealGit, GitBlockPatches,
    testing::Values(PatchCase{ "ChangedLine", numberedLines(20), {}, numberedLines(20, { { 10, "LINE 10" } }),
                        u"LINE 10"_s, numberedLines(20, { { 10, "LINE 10" } }), numberedLines(20) },
        PatchCase{ "NeighbourBlocks", numberedLines(20), {}, numberedLines(20, { { 5, "FIVE" }, { 8, "EIGHT" } }),
            u"FIVE"_s, numberedLines(20, { { 5, "FIVE" } }), numberedLines(20, { { 8, "EIGHT" } }) },
        PatchCase{ "AddedIncrement", "int i;\nf();\n", {}, "int i;\n++i;\nf();\n", u"++i;"_s, "int i;\n++i;\nf();\n",
            "int i;\nf();\n" },
        PatchCase{ "RemovedDashedRule", "a\n--\nb\n", {}, "a\nb\n", u"--"_s, "a\nb\n", "a\n--\nb\n" },
        PatchCase{ "LastLineWithoutLineFeed", "a\nb\nc", {}, "a\nb\nC\nd", u"C"_s, "a\nb\nC\nd", "a\nb\nc" },
        PatchCase{
            "StagedAndChangedAtTheEnd", "a\nb\nc\n", "A\nb\nc\n", "A\nb\nc\nd\n", u"d"_s, "A\nb\nc\nd\n", "A\nb\nc\n" },
        PatchCase{ "UntrackedFile", {}, {}, "new\nfile\n", u"file"_s, "new\nfile\n", std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });
