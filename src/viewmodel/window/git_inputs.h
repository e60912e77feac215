#pragma once

class RunChangesController;
class SourceControl;

// The view model's git hooks the window's git panel fills while it lives: the repository load
// (`SourceControl::loadRepositorySnapshot`, with `adoptPanelRepository` and `finishGitRefresh`)
// and the diff copy's clipboard (`RunChangesController::writeClipboard`).
// AppViewModel::gitInputs() hands it out; it lives as long as the view model.
struct GitInputs {
    SourceControl &sourceControl;
    RunChangesController &runChanges;
};
