#include "git/fake_git_panel.h"
#include "qml_test_loader.h"
#include "shown_item.h"
#include "viewmodel/git/diff_panel_model.h"
#include "viewmodel/git/github_sheet_model.h"
#include "viewmodel/git/version_history_sheet_model.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_GitPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)

using namespace Qt::StringLiterals;

namespace {

QUrl view(const char *name)
{
    return QUrl(u"qrc:/Corvane/Ui/Git/"_s + QLatin1StringView(name) + u".qml"_s);
}

GitRepositoryView busyRepository()
{
    GitRepositoryView state;
    state.repositoryRoot = u"/work/app"_s;
    state.branchName = u"main"_s;
    state.localBranches = { { u"main"_s, true } };
    state.diffFiles = { { u"src/a.cpp"_s, 2, 1 } };
    state.commits = { { u"0123456789abcdef"_s, u"0123456"_s, u"2024-05-01"_s, u"Ada"_s, u"First"_s } };
    GitDiffLine added;
    added.id = u"l1"_s;
    added.kind = GitDiffLine::Kind::addition();
    added.newLineNumber = 1;
    added.text = u"int x;"_s;
    added.actionPatchID = u"h0-0"_s;
    state.diffLinesByFile.insert(u"src/a.cpp"_s, { added });
    return state;
}

struct ViewCase {
    const char *name;
    const char *file;
    bool needsController;
    QVariantMap properties;
};
class GitViewCreation : public testing::TestWithParam<ViewCase>
{
};

// Every view made on its own, with and without a repository, and drawn once.
TEST_P(GitViewCreation, WithoutWarnings)
{
    for (const bool withRepository : { false, true }) {
        FakeGitPanel git;
        if (withRepository)
            git.set(busyRepository());
        QmlTestLoader loader;
        QVariantMap properties = GetParam().properties;
        if (GetParam().needsController)
            properties.insert(u"controller"_s, QVariant::fromValue(git.face()));
        // The diff panel's model, as the window's parts hand it over.
        DiffPanelModel panel;
        panel.setController(git.face());
        if (GetParam().file == std::string_view("DiffPanelView"))
            properties.insert(u"panel"_s, QVariant::fromValue(&panel));
        // A file row's patch, as the diff panel's model makes it for each file.
        DiffFilePatch patch;
        patch.setFilePath(properties.value(u"path"_s).toString());
        patch.setController(git.face());
        if (GetParam().file == std::string_view("DiffFileDisclosureView"))
            properties.insert(u"patch"_s, QVariant::fromValue(&patch));
        // The sheets' models, as the window's parts make them for a presentation.
        GitHubSheetModel sheet;
        sheet.setController(git.face());
        VersionHistorySheetModel history;
        history.setController(git.face());
        if (GetParam().file == std::string_view("GitHubSheet"))
            properties = { { u"sheet"_s, QVariant::fromValue(&sheet) } };
        if (GetParam().file == std::string_view("VersionHistorySheet"))
            properties = { { u"history"_s, QVariant::fromValue(&history) } };
        auto object = loader.create(view(GetParam().file), properties);
        ASSERT_TRUE(object);
        ShownItem shown(object.get(), QSize(640, 560));
    }
}

const QVariantMap codeLine{ { u"kind"_s, u"addition"_s }, { u"newLineNumber"_s, u"12"_s },
    { u"text"_s, u"return 0;"_s } };

INSTANTIATE_TEST_SUITE_P(Views, GitViewCreation,
    testing::Values(ViewCase{ "DiffPanel", "DiffPanelView", true, {} },
        ViewCase{ "LineRowAlone", "DiffLineRowView", false, codeLine },
        ViewCase{ "TruncationRow", "DiffLineRowView", false,
            { { u"kind"_s, u"truncated"_s }, { u"truncationText"_s, u"Diff truncated (4 more lines)"_s } } },
        ViewCase{ "FileRow", "DiffFileDisclosureView", false,
            { { u"path"_s, u"src/a.cpp"_s }, { u"displayPath"_s, u"src/a.cpp"_s }, { u"additionsText"_s, u"+2"_s },
                { u"deletionsText"_s, u"-1"_s }, { u"isExpanded"_s, true }, { u"isBinary"_s, false },
                { u"isConflicted"_s, false } } },
        ViewCase{ "ConflictedFileRow", "DiffFileDisclosureView", false,
            { { u"path"_s, u"conf.txt"_s }, { u"displayPath"_s, u"conf.txt"_s }, { u"additionsText"_s, QString() },
                { u"deletionsText"_s, QString() }, { u"isExpanded"_s, true }, { u"isBinary"_s, false },
                { u"isConflicted"_s, true } } },
        ViewCase{ "BinaryFileRow", "DiffFileDisclosureView", false,
            { { u"path"_s, u"logo.png"_s }, { u"displayPath"_s, u"logo.png"_s }, { u"additionsText"_s, QString() },
                { u"deletionsText"_s, QString() }, { u"isExpanded"_s, true }, { u"isBinary"_s, true },
                { u"isConflicted"_s, false } } },
        ViewCase{ "BulkBar", "DiffBulkActionsBar", false, {} }, ViewCase{ "GitHubSheet", "GitHubSheet", true, {} },
        ViewCase{ "VersionHistorySheet", "VersionHistorySheet", true, {} }),
    [](const auto &info) { return std::string(info.param.name); });

// The sheets as the window presents them: in a modal popup over the window, opened and closed.
TEST(GitSheetPopupCreation, OpensAndClosesEachSheetWithoutWarnings)
{
    FakeGitPanel git;
    git.set(busyRepository());
    QmlTestLoader loader;
    auto host = loader.createFromData("import QtQuick\nimport Corvane.Ui.Git\nimport Corvane.ViewModel\n"
                                      "Item {\n"
                                      "    id: root\n"
                                      "    required property GitPanelViewModel controller\n"
                                      "    property alias github: githubPopup\n"
                                      "    property alias history: historyPopup\n"
                                      "    GitSheetPopup { id: githubPopup; sheet: GitHubSheet {\n"
                                      "        sheet: GitHubSheetModel { controller: root.controller } } }\n"
                                      "    GitSheetPopup { id: historyPopup; sheet: VersionHistorySheet {\n"
                                      "        history: VersionHistorySheetModel { controller: root.controller } } }\n"
                                      "}\n",
        { { u"controller"_s, QVariant::fromValue(git.face()) } });
    ASSERT_TRUE(host);
    ShownItem shown(host.get(), QSize(900, 700));
    for (const char *name : { "github", "history" }) {
        QObject *popup = host->property(name).value<QObject *>();
        ASSERT_TRUE(popup);
        QMetaObject::invokeMethod(popup, "open");
        ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
        shown.window.grabWindow();
        QMetaObject::invokeMethod(popup, "close");
        ASSERT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }));
    }
}

} // namespace
