#include "fake_git_panel.h"
#include "item_model_tester.h"
#include "viewmodel/git/diff_file_patch.h"
#include "viewmodel/git/diff_panel_model.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

GitRepositoryView repositoryWith(QList<GitDiffFile> files, qint64 unstagedFiles = 1)
{
    GitRepositoryView state;
    state.repositoryRoot = u"/work/app"_s;
    state.unavailableReason.clear();
    state.diffFiles = std::move(files);
    state.unstagedSummary.files = unstagedFiles;
    return state;
}

QStringList rowPaths(const DiffFileListModel &model)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths.append(model.data(model.index(row), DiffFileListModel::PathRole).toString());
    return paths;
}

class DiffPanel : public testing::Test
{
protected:
    DiffPanel() { panel.setController(git.face()); }

    FakeGitPanel git;
    DiffPanelModel panel;
    ItemModelTester tester{ panel.files() };
};

TEST_F(DiffPanel, BodyAndBulkBarFollowTheState)
{
    EXPECT_EQ(panel.body(), DiffPanelModel::Body::NoRepository);
    EXPECT_FALSE(panel.showsBulkBar());

    git.change([](GitRepositoryView &s) { s.isLoadingGitData = true; });
    EXPECT_EQ(panel.body(), DiffPanelModel::Body::Loading);

    // A changed file without counted lines (a binary one, a mode change) still gets its row: the
    // tree is clean only when git lists nothing.
    git.set(repositoryWith({ { u"image.png"_s, 0, 0, true }, { u"run.sh"_s, 0, 0 } }, 2));
    EXPECT_EQ(panel.body(), DiffPanelModel::Body::FileList);
    EXPECT_EQ(rowPaths(*panel.files()), (QStringList{ u"image.png"_s, u"run.sh"_s }));
    EXPECT_TRUE(panel.files()->data(panel.files()->index(0), DiffFileListModel::IsBinaryRole).toBool());
    EXPECT_FALSE(panel.files()->data(panel.files()->index(1), DiffFileListModel::IsBinaryRole).toBool());
    EXPECT_TRUE(panel.showsBulkBar());
    EXPECT_TRUE(panel.bulkActionsEnabled());

    git.set(repositoryWith({}, 0));
    EXPECT_EQ(panel.body(), DiffPanelModel::Body::NoLocalChanges);
    EXPECT_FALSE(panel.bulkActionsEnabled());

    git.set(repositoryWith({ { u"a.txt"_s, 1, 0 } }));
    git.change([](GitRepositoryView &s) { s.isLoadingGitData = true; });
    EXPECT_EQ(panel.body(), DiffPanelModel::Body::FileList);
    EXPECT_TRUE(panel.showsRefreshSpinner());
    git.change([](GitRepositoryView &s) { s.isApplyingBulkAction = true; });
    EXPECT_FALSE(panel.bulkActionsEnabled());
}

TEST_F(DiffPanel, OpenRowsLoadAndFollowTheFileList)
{
    git.set(repositoryWith({ { u"a.txt"_s, 1, 0 }, { u"b.txt"_s, 0, 2 }, { u"c.txt"_s, 3, 3 } }));
    EXPECT_EQ(rowPaths(*panel.files()), (QStringList{ u"a.txt"_s, u"b.txt"_s, u"c.txt"_s }));
    git.takeCalls();

    panel.setExpanded(u"a.txt"_s, true);
    panel.setExpanded(u"b.txt"_s, true);
    EXPECT_EQ(git.takeCalls(), (QStringList{ u"load:a.txt"_s, u"load:b.txt"_s }));
    EXPECT_TRUE(panel.files()->data(panel.files()->index(0), DiffFileListModel::IsExpandedRole).toBool());

    // New diff contents with the same files: exactly the open rows ask again.
    git.change([](GitRepositoryView &s) { ++s.diffContentRefreshGeneration; });
    QStringList reloaded = git.takeCalls();
    reloaded.sort();
    EXPECT_EQ(reloaded, (QStringList{ u"load:a.txt"_s, u"load:b.txt"_s }));

    // a.txt and b.txt leave: both close; closed rows are never loaded.
    git.set(repositoryWith({ { u"c.txt"_s, 3, 3 } }));
    EXPECT_TRUE(panel.expandedPaths().isEmpty());
    EXPECT_TRUE(git.takeCalls().isEmpty());
    EXPECT_EQ(rowPaths(*panel.files()), QStringList{ u"c.txt"_s });

    git.set(repositoryWith({ { u"a.txt"_s, 1, 0 }, { u"c.txt"_s, 3, 3 } }));
    EXPECT_FALSE(panel.expandedPaths().contains(u"a.txt"_s));

    panel.setExpanded(u"c.txt"_s, true);
    panel.setExpanded(u"c.txt"_s, false);
    EXPECT_EQ(git.takeCalls(), QStringList{ u"load:c.txt"_s });
}

// Each listed file's row hands out the file's patch: one object for as long as the file is listed,
// following the panel's controller, gone once its file leaves the list.
TEST_F(DiffPanel, EachFileRowHandsOutItsPatchWhileTheFileIsListed)
{
    const auto patchAt = [&](int row) {
        return panel.files()->data(panel.files()->index(row), DiffFileListModel::PatchRole).value<DiffFilePatch *>();
    };
    git.set(repositoryWith({ { u"a.txt"_s, 1, 0 }, { u"b.txt"_s, 0, 2 } }));
    QPointer<DiffFilePatch> a = patchAt(0);
    QPointer<DiffFilePatch> b = patchAt(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->filePath(), u"a.txt"_s);
    EXPECT_EQ(b->filePath(), u"b.txt"_s);
    EXPECT_EQ(a->controller(), git.face());
    EXPECT_EQ(panel.patch(u"b.txt"_s), b);

    git.set(repositoryWith({ { u"b.txt"_s, 0, 3 }, { u"c.txt"_s, 4, 0 } }));
    EXPECT_EQ(patchAt(0), b) << "a file that stays keeps its patch";
    EXPECT_EQ(patchAt(1)->filePath(), u"c.txt"_s);
    EXPECT_FALSE(panel.patch(u"a.txt"_s));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a) << "a file that left takes its patch with it";

    panel.setController(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b) << "without a repository no file is listed";
}

GitDiffLine line(const char *id, GitDiffLine::Kind kind, std::optional<QString> patch = std::nullopt)
{
    GitDiffLine made;
    made.id = QString::fromLatin1(id);
    made.kind = kind;
    made.text = made.id;
    made.actionPatchID = std::move(patch);
    return made;
}

TEST(DiffFilePatchRows, LinesActionsAndLoading)
{
    FakeGitPanel git;
    DiffFilePatch patch;
    ItemModelTester tester(patch.lines());
    patch.setController(git.face());
    patch.setFilePath(u"src/a.cpp"_s);
    EXPECT_EQ(patch.content(), DiffFilePatch::Content::NoDiff);

    GitRepositoryView state = repositoryWith({ { u"src/a.cpp"_s, 1, 1 } });
    state.diffLinesByFile.insert(u"src/a.cpp"_s,
        { line("c1", GitDiffLine::Kind::context()), line("d1", GitDiffLine::Kind::deletion(), u"h0-1"_s),
            line("a1", GitDiffLine::Kind::addition(), u"h0-1"_s), line("o1", GitDiffLine::Kind::omittedContext(4)),
            line("a2", GitDiffLine::Kind::addition()) });
    state.lineActionInFlightIDs.insert(u"revert|src/a.cpp|a1"_s);
    git.set(state);

    DiffLineListModel &rows = *patch.lines();
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(patch.content(), DiffFilePatch::Content::Lines);
    EXPECT_DOUBLE_EQ(patch.boxHeight(), 140);
    const auto role = [&](int row, int role) { return rows.data(rows.index(row), role); };
    EXPECT_EQ(role(1, DiffLineListModel::KindRole).toString(), u"deletion"_s);
    EXPECT_FALSE(role(0, DiffLineListModel::HasActionsRole).toBool());
    EXPECT_TRUE(role(1, DiffLineListModel::HasActionsRole).toBool());
    EXPECT_FALSE(role(4, DiffLineListModel::HasActionsRole).toBool()); // no block patch
    EXPECT_FALSE(role(1, DiffLineListModel::IsActionInFlightRole).toBool());
    EXPECT_TRUE(role(2, DiffLineListModel::IsActionInFlightRole).toBool());

    patch.stageLine(2);
    patch.revertLine(1);
    patch.stageLine(9);
    EXPECT_EQ(git.takeCalls(), (QStringList{ u"stage:src/a.cpp:a1"_s, u"revert:src/a.cpp:d1"_s }));

    // A reload of the file shows its spinner, not the rows still at hand.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    git.change([](GitRepositoryView &s) {
        s.patchLoadingPaths.insert(u"src/a.cpp"_s);
        s.lineActionInFlightIDs.clear();
    });
    EXPECT_EQ(patch.content(), DiffFilePatch::Content::Loading);
    EXPECT_EQ(changed.count(), 1); // only the row whose action ended

    git.change([](GitRepositoryView &s) { s.diffCopyLoadingKeys.insert(u"src/a.cpp"_s); });
    EXPECT_TRUE(patch.isCopyLoading());
    git.change([](GitRepositoryView &s) {
        s.diffCopyLoadingKeys.clear();
        s.diffCopiedKeys.insert(u"src/a.cpp"_s);
    });
    EXPECT_FALSE(patch.isCopyLoading());
    EXPECT_TRUE(patch.isCopied());
}

} // namespace
