#pragma once

// The git views' state as they name it: the diff panel with its file rows and each row's patch
// and lines, the GitHub sheet with its branches and next steps, and the version history sheet with
// its commits, each following the window's git face (src/viewmodel/git/).

#include "viewmodel/git/diff_file_list_model.h"
#include "viewmodel/git/diff_file_patch.h"
#include "viewmodel/git/diff_line_list_model.h"
#include "viewmodel/git/diff_panel_model.h"
#include "viewmodel/git/git_branch_list_model.h"
#include "viewmodel/git/git_commit_list_model.h"
#include "viewmodel/git/git_view_client.h"
#include "viewmodel/git/github_sheet_model.h"
#include "viewmodel/git/next_step_list_model.h"
#include "viewmodel/git/version_history_sheet_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct GitViewClientForeign {
    Q_GADGET
    QML_FOREIGN(GitViewClient)
    QML_ANONYMOUS
};

struct DiffPanelModelForeign {
    Q_GADGET
    QML_FOREIGN(DiffPanelModel)
    QML_NAMED_ELEMENT(DiffPanelModel)
    QML_UNCREATABLE("Provided by the window's parts")
};

struct DiffFileListModelForeign {
    Q_GADGET
    QML_FOREIGN(DiffFileListModel)
    QML_NAMED_ELEMENT(DiffFileListModel)
    QML_UNCREATABLE("Provided by DiffPanelModel")
};

struct DiffFilePatchForeign {
    Q_GADGET
    QML_FOREIGN(DiffFilePatch)
    QML_NAMED_ELEMENT(DiffFilePatch)
    QML_UNCREATABLE("Provided by DiffPanelModel for each file row")
};

struct DiffLineListModelForeign {
    Q_GADGET
    QML_FOREIGN(DiffLineListModel)
    QML_NAMED_ELEMENT(DiffLineListModel)
    QML_UNCREATABLE("Provided by DiffFilePatch")
};

// The sheets are made by the window's parts; a view shown on its own may make one over a git face.
struct GitHubSheetModelForeign {
    Q_GADGET
    QML_FOREIGN(GitHubSheetModel)
    QML_NAMED_ELEMENT(GitHubSheetModel)
};

struct GitBranchListModelForeign {
    Q_GADGET
    QML_FOREIGN(GitBranchListModel)
    QML_NAMED_ELEMENT(GitBranchListModel)
    QML_UNCREATABLE("Provided by GitHubSheetModel")
};

struct NextStepListModelForeign {
    Q_GADGET
    QML_FOREIGN(NextStepListModel)
    QML_NAMED_ELEMENT(NextStepListModel)
    QML_UNCREATABLE("Provided by GitHubSheetModel")
};

struct VersionHistorySheetModelForeign {
    Q_GADGET
    QML_FOREIGN(VersionHistorySheetModel)
    QML_NAMED_ELEMENT(VersionHistorySheetModel)
};

struct GitCommitListModelForeign {
    Q_GADGET
    QML_FOREIGN(GitCommitListModel)
    QML_NAMED_ELEMENT(GitCommitListModel)
    QML_UNCREATABLE("Provided by VersionHistorySheetModel")
};
