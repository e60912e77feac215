#include "runs/edited_files.h"
#include "runs/file_reads.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestEnvironment::scratchHome;
using TestEnvironment::writeFile;

namespace {

GitDiffLine diffLine(const QString &id)
{
    GitDiffLine line;
    line.id = id;
    line.kind = GitDiffLine::Kind::addition();
    line.text = id;
    return line;
}

} // namespace

TEST(EditedFiles, CurrentEditedFilesCompareSnapshotsWithTheFilesOnDisk)
{
    const QString changed = writeFile(scratchHome() + u"/p/changed.txt"_s, "one\ntwo\nthree\n");
    const QString same = writeFile(scratchHome() + u"/p/same.txt"_s, "same\n");
    const QString created = writeFile(scratchHome() + u"/p/Big.txt"_s, QByteArray("x\n").repeated(1201));
    const QString removed = scratchHome() + u"/p/removed.txt"_s;
    const QString binary = writeFile(scratchHome() + u"/p/binary.bin"_s, QByteArray("\xff\xfe\x00", 3));

    AgentRunRecord record;
    record.persistedPreEditSnapshotsByPath = QHash<QString, FileUndoSnapshot>{
        { u"  "_s + changed + u" "_s, { true, u"one\n2\nthree\n"_s } },
        { same, { true, u"same\n"_s } },
        { created, { false, std::nullopt } },
        { removed, { true, u"gone\n"_s } },
        { binary, { false, std::nullopt } },
        { u"  "_s, { true, u"x"_s } },
    };
    const QList<AgentRunEditedFile> expected{
        { created, 1201, 0, true },
        { changed, 1, 1, false },
        { removed, 0, 1, false },
    };
    EXPECT_EQ(EditedFiles::currentEditedFiles(record), expected);
    EXPECT_TRUE(EditedFiles::currentEditedFiles(AgentRunRecord{}).isEmpty());
}

TEST(EditedFiles, PersistedInlineDiffLinesLookUpThePathStepByStep)
{
    const QString home = QDir::homePath();
    AgentRunRecord record;
    EXPECT_EQ(EditedFiles::persistedInlineDiffLines(u"a.txt"_s, record), std::nullopt);
    record.persistedInlineDiffLinesByPath = QHash<QString, QList<GitDiffLine>>{
        { u"rel/a.txt"_s, { diffLine(u"rel"_s) } },
        { home + u"/b.txt"_s, { diffLine(u"home"_s) } },
        { u"/srv/c.txt"_s, { diffLine(u"clean"_s) } },
        { u"/one/Unique.md"_s, { diffLine(u"unique"_s) } },
        { u"/x/twice.md"_s, { diffLine(u"x"_s) } },
        { u"/y/twice.md"_s, { diffLine(u"y"_s) } },
    };
    const auto firstId = [&](const QString &path) -> QString {
        const auto found = EditedFiles::persistedInlineDiffLines(path, record);
        return found ? found->first().id : u"-"_s;
    };
    EXPECT_EQ(firstId(u"rel/a.txt"_s), u"rel"_s);
    EXPECT_EQ(firstId(u"~/b.txt"_s), u"home"_s);
    EXPECT_EQ(firstId(u"/srv/./d/../c.txt"_s), u"clean"_s);
    EXPECT_EQ(firstId(u"elsewhere/unique.MD"_s), u"unique"_s);
    EXPECT_EQ(firstId(u"/z/twice.md"_s), u"-"_s) << "two stored files of that name: no guess";
    EXPECT_EQ(firstId(u"nothing.md"_s), u"-"_s);
}

TEST(EditedFiles, StoredInlineDiffIsNeverOverwrittenOnceNonEmpty)
{
    AgentRunRecord record;
    EditedFiles::storeInlineDiffLines(record, u"a.txt"_s, {});
    ASSERT_TRUE(record.persistedInlineDiffLinesByPath);
    EXPECT_EQ(record.persistedInlineDiffLinesByPath->size(), 1);
    EditedFiles::storeInlineDiffLines(record, u"a.txt"_s, { diffLine(u"first"_s) });
    EditedFiles::storeInlineDiffLines(record, u"a.txt"_s, { diffLine(u"second"_s) });
    EditedFiles::storeInlineDiffLines(record, u"A.txt"_s, { diffLine(u"other"_s) });
    EXPECT_EQ(record.persistedInlineDiffLinesByPath->value(u"a.txt"_s).first().id, u"first"_s);
    EXPECT_EQ(record.persistedInlineDiffLinesByPath->size(), 2);
}

TEST(EditedFiles, PathMatchesByWholePathFileNameOrATailAfterASlash)
{
    const QString path = u"/Users/Me/Project/Src/Main.CPP"_s;
    EXPECT_TRUE(EditedFiles::pathMatchesEditedPaths(path, { u"main.cpp"_s }));
    EXPECT_TRUE(EditedFiles::pathMatchesEditedPaths(path, { u"src/main.cpp"_s }));
    EXPECT_TRUE(EditedFiles::pathMatchesEditedPaths(path, { path.toLower() }));
    EXPECT_FALSE(EditedFiles::pathMatchesEditedPaths(path, { u"ain.cpp"_s }));
    EXPECT_FALSE(EditedFiles::pathMatchesEditedPaths(path, {}));
}

TEST(EditedFiles, ReplaceEditedFilesOnlyWithMoreChanges)
{
    const QList<AgentRunEditedFile> none;
    const QList<AgentRunEditedFile> oneUnchanged{ { u"a"_s, 0, 0, false } };
    const QList<AgentRunEditedFile> tenLines{ { u"a"_s, 7, 3, false } };
    const QList<AgentRunEditedFile> negative{ { u"a"_s, -5, 0, false } };
    EXPECT_TRUE(EditedFiles::shouldReplaceEditedFiles(none, 0, 0, 0));
    EXPECT_TRUE(EditedFiles::shouldReplaceEditedFiles(oneUnchanged, 2, 0, 0));
    EXPECT_FALSE(EditedFiles::shouldReplaceEditedFiles(oneUnchanged, 1, 0, 0));
    EXPECT_FALSE(EditedFiles::shouldReplaceEditedFiles(tenLines, 1, 4, 6));
    EXPECT_TRUE(EditedFiles::shouldReplaceEditedFiles(tenLines, 1, 4, 7));
    EXPECT_TRUE(EditedFiles::shouldReplaceEditedFiles(tenLines, 1, 12, -5)) << "a negative count adds nothing";
    EXPECT_FALSE(EditedFiles::shouldReplaceEditedFiles(negative, 1, 0, 0));
}

TEST(FileReads, TailOfASmallFileIsTheWholeFile)
{
    const QString path = writeFile(scratchHome() + u"/small.jsonl"_s, QByteArray("first\n").repeated(16) + "last");
    const auto tail = FileReads::readTextFileTail(path, 98304);
    ASSERT_TRUE(tail);
    EXPECT_TRUE(tail->startsWith(u"first\n"_s));
    EXPECT_EQ(tail->size(), 100);
}

TEST(FileReads, TailOfALargeFileHoldsOnlyCompleteLines)
{
    // Lines of 100 bytes with two-byte characters, so the cut falls inside a character.
    const QByteArray line = QByteArray("\xc3\xa9").repeated(49) + "-\n";
    const QString path = writeFile(scratchHome() + u"/large.jsonl"_s, line.repeated(2000));
    const auto tail = FileReads::readTextFileTail(path, 98303);
    ASSERT_TRUE(tail) << "a character cut in the dropped first line must not lose the rest";
    EXPECT_EQ(tail->size(), 983 * 51);
    EXPECT_TRUE(tail->startsWith(QString(49, QChar(u'\u00e9')) + u"-\n"_s));
}

TEST(FileReads, TailIsAbsentForUnreadableEmptyOrLinelessTails)
{
    EXPECT_EQ(FileReads::readTextFileTail(scratchHome() + u"/missing"_s, 10), std::nullopt);
    EXPECT_EQ(FileReads::readTextFileTail(writeFile(scratchHome() + u"/empty"_s, ""), 10), std::nullopt);
    EXPECT_EQ(FileReads::readTextFileTail(writeFile(scratchHome() + u"/one"_s, QByteArray(50, 'a')), 10), std::nullopt);
    EXPECT_EQ(FileReads::readTextFileTail(writeFile(scratchHome() + u"/ends"_s, QByteArray(50, 'a') + "\n"), 10),
        std::nullopt);
    EXPECT_EQ(FileReads::readTextFileTail(writeFile(scratchHome() + u"/bad"_s, "ok\n\xff\xfe\n"), 100), std::nullopt);
}

TEST(FileReads, SignatureHasSizeAndModificationTime)
{
    const QString path = writeFile(scratchHome() + u"/sig.txt"_s, "12345");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(
        QDateTime::fromSecsSinceEpoch(86400, Qt::UTC).addMSecs(250), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(FileReads::fileSizeAndModificationTime(path), (FileReads::SizeAndModificationTime{ 5, 86400.25 }));
    EXPECT_EQ(FileReads::fileSizeAndModificationTime(scratchHome() + u"/missing"_s), std::nullopt);
}

TEST(InlineDiff, NumberedRowsEndWithATruncationRow)
{
    QList<InlineDiffRow> rows;
    for (int i = 0; i < 1300; ++i)
        rows.append(InlineDiffRow{ GitDiffLine::Kind::addition(), std::nullopt, i + 1, u"line %1"_s.arg(i) });
    const QList<GitDiffLine> lines = EditedFiles::numberedDiffLines(rows, 1200);
    ASSERT_EQ(lines.size(), 1201);
    EXPECT_EQ(
        lines[0], (GitDiffLine{ u"0"_s, GitDiffLine::Kind::addition(), std::nullopt, 1, u"line 0"_s, std::nullopt }));
    EXPECT_EQ(lines[1199].id, u"1199"_s);
    EXPECT_EQ(lines[1200],
        (GitDiffLine{ u"truncated-1200"_s, GitDiffLine::Kind::truncated(100), std::nullopt, std::nullopt, QString(),
            std::nullopt }));
    EXPECT_EQ(EditedFiles::numberedDiffLines(rows.first(3), 1200).size(), 3);
    EXPECT_TRUE(EditedFiles::numberedDiffLines(rows, 0).isEmpty());
    EXPECT_TRUE(EditedFiles::numberedDiffLines({}, 1200).isEmpty());
}

TEST(InlineDiff, ChangedLineKeepsThreeLinesOfContext)
{
    QStringList before;
    for (int i = 1; i <= 100; ++i)
        before.append(u"line %1"_s.arg(i));
    QStringList after = before;
    after[49] = u"changed"_s;
    const QList<GitDiffLine> lines = EditedFiles::inlineDiffLines(before.join(u'\n'), after.join(u'\n'), 1200);
    QStringList shape;
    for (const GitDiffLine &line : lines)
        shape.append(
            line.id + u':' + rawValue(line.kind.type()) + u':' + QString::number(line.kind.count()) + u':' + line.text);
    EXPECT_EQ(shape,
        (QStringList{
            u"0:omittedContext:46:"_s,
            u"1:context:0:line 47"_s,
            u"2:context:0:line 48"_s,
            u"3:context:0:line 49"_s,
            u"4:deletion:0:line 50"_s,
            u"5:addition:0:changed"_s,
            u"6:context:0:line 51"_s,
            u"7:context:0:line 52"_s,
            u"8:context:0:line 53"_s,
            u"9:omittedContext:47:"_s,
        }));
    EXPECT_EQ(lines[4].oldLineNumber, 50);
    EXPECT_EQ(lines[5].newLineNumber, 50);
}

TEST(InlineDiff, NothingForUnchangedTextsOrNoRoom)
{
    EXPECT_TRUE(EditedFiles::inlineDiffLines(u"a\nb"_s, u"a\r\nb"_s, 1200).isEmpty());
    EXPECT_TRUE(EditedFiles::inlineDiffLines(std::nullopt, std::nullopt, 1200).isEmpty());
    EXPECT_TRUE(EditedFiles::inlineDiffLines(u"a"_s, u"b"_s, 0).isEmpty());
    const QList<GitDiffLine> created = EditedFiles::inlineDiffLines(std::nullopt, u"x\ny"_s, 1200);
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(
        created[1], (GitDiffLine{ u"1"_s, GitDiffLine::Kind::addition(), std::nullopt, 2, u"y"_s, std::nullopt }));
}
