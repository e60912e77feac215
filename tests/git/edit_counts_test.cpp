// One edit counted three ways, which must agree: the approval card's preview before the agent
// writes, the run's count of the file's change, and the changes panel's count of the file git
// reports.

#include "git/git_repository_service.h"
#include "model/line_changes.h"
#include "runs/permission_edit_preview_builder.h"
#include "test_repository.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct EditCase {
    const char *name;
    std::optional<QByteArray> before; // committed; none: a new file
    QJsonObject input; // the tool's input, with "file_path" added
    LineChangeCounts counts;
};

// The file as the tool leaves it: Write's content, or Edit's first occurrence replaced.
QString written(const std::optional<QByteArray> &before, const QJsonObject &input)
{
    if (input.contains(u"content"_s))
        return input.value(u"content"_s).toString();
    QString text = QString::fromUtf8(before.value_or(QByteArray()));
    const QString old = input.value(u"old_string"_s).toString();
    return text.replace(text.indexOf(old), old.size(), input.value(u"new_string"_s).toString());
}

class EditCounts : public testing::TestWithParam<EditCase>
{
};

} // namespace

TEST_P(EditCounts, TheApprovalCardTheRunAndThePanelCountAnEditAlike)
{
    const EditCase &c = GetParam();
    TestRepository repository;
    repository.write(u"keep.txt"_s, "kept\n");
    if (c.before)
        repository.write(u"notes.md"_s, *c.before);
    repository.commitAll(u"start"_s);

    QJsonObject input = c.input;
    input.insert(u"file_path"_s, u"notes.md"_s);
    const auto preview
        = PermissionEditPreviews::buildPermissionEditPreview(input.contains(u"content"_s) ? u"Write"_s : u"Edit"_s,
            QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)), repository.root());
    ASSERT_TRUE(preview && preview->files.size() == 1);
    EXPECT_EQ((LineChangeCounts{ preview->files[0].additions, preview->files[0].deletions }), c.counts)
        << "the approval card";

    const QString after = written(c.before, c.input);
    repository.write(u"notes.md"_s, after.toUtf8());
    const std::optional<QString> beforeText
        = c.before ? std::optional(QString::fromUtf8(*c.before)) : std::optional<QString>();
    EXPECT_EQ(LineChanges::counts(beforeText, after), c.counts) << "the run";

    const auto files = GitRepositoryService::workingTreeDiffFiles(repository.root());
    ASSERT_TRUE(files && files->size() == 1);
    EXPECT_EQ((LineChangeCounts{ files->first().additions, files->first().deletions }), c.counts) << "the panel";
}

INSTANTIATE_TEST_SUITE_P(, EditCounts,
    testing::Values(EditCase{ "NewFileEndingInALineFeed", std::nullopt,
                        QJsonObject{ { u"content"_s, u"Hello there!\nWelcome.\n"_s } }, { 2, 0 } },
        EditCase{ "NewFileWithBlankLinesAtBothEnds", std::nullopt,
            QJsonObject{ { u"content"_s, u"\n# Notes\none\ntwo\nthree\nfour\n\n"_s } }, { 7, 0 } },
        EditCase{ "NewFileWithoutAFinalLineFeed", std::nullopt, QJsonObject{ { u"content"_s, u"a\nb"_s } }, { 2, 0 } },
        EditCase{ "RewrittenFile", QByteArray("alpha\nbeta\n"), QJsonObject{ { u"content"_s, u"alpha\ngamma\n\n"_s } },
            { 2, 1 } },
        EditCase{ "EditReplacingALine", QByteArray("alpha\nbeta\n"),
            QJsonObject{ { u"old_string"_s, u"beta\n"_s }, { u"new_string"_s, u"BETA\ngamma\n"_s } }, { 2, 1 } },
        EditCase{ "EditJoiningTwoLines", QByteArray("alpha\nbeta\n"),
            QJsonObject{ { u"old_string"_s, u"alpha\n"_s }, { u"new_string"_s, u"ALPHA"_s } }, { 1, 2 } }),
    [](const auto &info) { return std::string(info.param.name); });
