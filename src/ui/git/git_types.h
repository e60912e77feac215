#pragma once

// The diff panel's state as the git views name it: the panel with its file rows and each row's
// patch and lines, following the window's git face (src/viewmodel/git/).

#include "viewmodel/git/diff_file_list_model.h"
#include "viewmodel/git/diff_file_patch.h"
#include "viewmodel/git/diff_line_list_model.h"
#include "viewmodel/git/diff_panel_model.h"
#include "viewmodel/git/git_view_client.h"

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
