// Edit previews built from permission requests' tool inputs over real files in the scratch home.

#include "json_literal.h"
#include "runs/permission_edit_preview_builder.h"
#include "runs/tool_input_values.h"
#include "runs_test_support.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace PermissionEditPreviews;
using namespace RunsTest;

namespace {

// A project folder in the scratch home with the given files.
QString project(std::initializer_list<std::pair<const char *, const char *>> files)
{
    const QString folder = TestEnvironment::scratchHome() + u"/project"_s;
    QDir().mkpath(folder);
    for (const auto &[name, content] : files)
        TestEnvironment::writeFile(folder + u'/' + QString::fromUtf8(name), content);
    return folder;
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// "kind path +a -d" per file.
QStringList files(const std::optional<PermissionEditPreview> &preview)
{
    QStringList described;
    if (!preview)
        return described;
    for (const PermissionEditPreviewFile &file : preview->files)
        described.append(
            u"%1 %2 +%3 -%4"_s.arg(rawValue(file.kind), file.path).arg(file.additions).arg(file.deletions));
    return described;
}

} // namespace

TEST(ToolInputValues, IntegersAndFlagsAreReadLeniently)
{
    using namespace ToolInputValues;
    EXPECT_EQ(firstInteger(jsonValue(R"({"line": 7.9})"), { u"line"_s }), 7) << "cut toward zero";
    EXPECT_EQ(firstInteger(jsonValue(R"({"x": {"insert_line": " +12 "}})"), { u"insert_line"_s }), 12);
    EXPECT_EQ(firstInteger(jsonValue(R"({"line": "-3"})"), { u"line"_s }), -3);
    EXPECT_EQ(firstInteger(jsonValue(R"({"line": "12a"})"), { u"line"_s }), std::nullopt);
    EXPECT_EQ(firstInteger(jsonValue(R"({"line": "99999999999999999999"})"), { u"line"_s }), std::nullopt);
    EXPECT_EQ(firstInteger(jsonValue(R"({"line": 1e300})"), { u"line"_s }), std::nullopt);
    EXPECT_EQ(firstInteger(jsonValue("5"), { u"line"_s }), std::nullopt) << "a bare value needs no keys";
    EXPECT_EQ(firstBoolean(jsonValue(R"({"append": " Yes "})"), { u"append"_s }), true);
    EXPECT_EQ(firstBoolean(jsonValue(R"({"append": 0})"), { u"append"_s }), false);
    EXPECT_EQ(firstBoolean(jsonValue(R"({"append": "maybe", "x": {"append": true}})"), { u"append"_s }), true)
        << "a text that is no flag is passed over";
}

TEST(PermissionEditPreviewBuilder, EditReplacesTheFirstOccurrenceOnly)
{
    const QString folder = project({ { "a.txt", "one\ntwo\none\nthree" } });
    const QString input = json(jsonObject(R"({"file_path": "a.txt", "old_string": "one\n", "new_string": "ONE\n",
        "replace_all": true})"));
    const auto preview = buildPermissionEditPreview(u" Edit "_s, input, folder);
    EXPECT_EQ(files(preview), QStringList{ u"edited a.txt +1 -1"_s });
    ASSERT_TRUE(preview);
    EXPECT_EQ(describeRows(preview->files[0].diffLines),
        (QStringList{ u"del 1 - one"_s, u"add - 1 ONE"_s, u"ctx 2 2 two"_s, u"ctx 3 3 one"_s, u"ctx 4 4 three"_s }));
    // The texts are taken as the tool takes them: a replacement without the old text's line feed
    // joins two lines, as the file will.
    const QString joining = json(jsonObject(R"({"file_path": "a.txt", "old_string": "one\n", "new_string": "ONE"})"));
    EXPECT_EQ(files(buildPermissionEditPreview(u"Edit"_s, joining, folder)), QStringList{ u"edited a.txt +1 -2"_s });
}

TEST(PermissionEditPreviewBuilder, EditListsApplyInOrderToOneFile)
{
    const QString folder = project({ { "src/main.c", "int a;\nint b;\nint c;" } });
    const QString input = json(jsonObject(R"({"file_path": "./src/../src/main.c", "edits": [
        {"old_string": "int a;", "new_string": "long a;"},
        {"old_string": "int c;", "new_string": "long c;"},
        {"file_path": "src/main.c", "old_string": "long a;", "new_string": "short a;"}]})"));
    const auto preview = buildPermissionEditPreview(u"MultiEdit"_s, input, folder);
    ASSERT_EQ(files(preview).size(), 1) << files(preview).join(u", "_s).toStdString();
    EXPECT_EQ(preview->files[0].id, folder + u"/src/main.c"_s);
    EXPECT_EQ(preview->files[0].path, u"src/main.c"_s) << "the last edit's path names the file";
    EXPECT_EQ(preview->summary, (AgentRunSummary{ 1, 2, 2 }));
    const QStringList rows = describeRows(preview->files[0].diffLines);
    EXPECT_TRUE(rows.contains(u"add - 1 short a;"_s)) << rows.join(u" | "_s).toStdString();
    EXPECT_TRUE(rows.contains(u"add - 3 long c;"_s));
}

TEST(PermissionEditPreviewBuilder, WriteOfANewFileIsAnAddedFile)
{
    const QString folder = project({});
    const QString input = json(jsonObject(R"({"file_path": "new.txt", "content": "\n\nfirst\nsecond\n\n"})"));
    EXPECT_EQ(files(buildPermissionEditPreview(u"Write"_s, input, folder)), QStringList{ u"added new.txt +5 -0"_s })
        << "the content as the file will hold it: its blank lines are lines, its final line feed starts none";
    EXPECT_EQ(files(buildPermissionEditPreview(u"Write"_s, input, std::nullopt)).size(), 1)
        << "a relative path without a project resolves against the current folder";
}

TEST(PermissionEditPreviewBuilder, InputsThatGiveNoPreview)
{
    const QString folder = project({ { "a.txt", "same" } });
    const QStringList noPreview{
        u"not json"_s,
        u"\"a bare string\""_s,
        json(jsonObject(R"({"command": "rm -rf build"})")),
        json(jsonObject(R"({"file_path": "a.txt", "new_string": "same"})")),
        json(jsonObject(R"({"file_path": "a.txt", "old_string": "absent", "new_string": "x"})")),
    };
    for (const QString &input : noPreview)
        EXPECT_FALSE(buildPermissionEditPreview(u"Edit"_s, input, folder)) << input.toStdString();
    EXPECT_FALSE(buildPermissionEditPreview(u"Edit"_s, std::nullopt, folder));
    EXPECT_EQ(files(buildPermissionEditPreview(u"Edit"_s,
                  json(jsonObject(R"({"outer": {"inner": {"path": "a.txt", "new_text": "other"}}})")), folder)),
        QStringList{ u"edited a.txt +1 -1"_s })
        << "a path two levels down is still found";
}

TEST(PermissionEditPreviewBuilder, PatchesGoToThePatchParser)
{
    const QString patch = u"*** Begin Patch\n*** Update File: a.txt\n@@\n-old\n+new\n*** End Patch"_s;
    QJsonObject input{ { u"input"_s, patch } };
    EXPECT_EQ(files(buildPermissionEditPreview(u"custom_tool"_s, json(input), std::nullopt)),
        QStringList{ u"edited a.txt +1 -1"_s })
        << "another tool's input is a patch when it carries the marker";
    input = QJsonObject{ { u"patch"_s, u"@@\n-x\n+y"_s } };
    EXPECT_FALSE(buildPermissionEditPreview(u"apply_patch"_s, json(input), std::nullopt))
        << "apply_patch hands a marker-less patch to the parser, which finds no file";
}

// Edit targets are files an agent names: anything but a small regular file is not read, so a
// FIFO without a writer or a device cannot block or fill the preview.
TEST(PermissionEditPreviewBuilder, OnlySmallRegularFilesAreRead)
{
    const QString folder = project({ { "ok.txt", "keep" } });
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"/pipe.txt"_s).constData(), 0600), 0);
    QFile big(folder + u"/big.txt"_s);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(previewFileByteLimit + 1));
    big.close();

    const QString input = json(jsonObject(R"({"changes": [
        {"path": "pipe.txt", "content": "x"}, {"path": "/dev/zero", "content": "x"},
        {"path": "big.txt", "content": "x"}, {"path": "ok.txt", "content": "changed"}]})"));
    EXPECT_EQ(files(buildPermissionEditPreview(u"Write"_s, input, folder)), QStringList{ u"edited ok.txt +1 -1"_s });
}
