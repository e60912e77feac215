#pragma once

#include "model/claude_thread_summary.h"

#include <QList>
#include <QString>

#include <optional>

// What the project selector of a new chat shows, from the window's state (NewChatStageFeed).
struct NewChatProjectSelectorInput {
    // The user's project folders with their threads, in the sidebar's order.
    QList<ClaudeThreadFolder> folders;
    // The title of the folder the new chat runs in; absent when none is chosen.
    std::optional<QString> newChatProjectTitle;
    // The selected thread's project path, when a thread is selected.
    std::optional<QString> selectedThreadProjectPath;
    std::optional<QString> activeFolderProjectPath;
    // Absent when the model has no effort control; true at its highest effort (or in Gauntlet mode).
    std::optional<bool> reasoningHaloIsMaximumTier;
    double reasoningHaloIntensity = 1;
    // The current composing context is in Gauntlet mode.
    bool isGauntletMode = false;

    bool operator==(const NewChatProjectSelectorInput &) const = default;
};
