#pragma once

#include "model/claude_effort.h"
#include "model/claude_model_option.h"
#include "model/tool_permission_mode.h"
#include "viewmodel/published.h"

#include <QList>
#include <QString>

// The user's choices that new chats start with: model, effort, reasoning toggles, permission mode
// and steer queueing. Each published one is stored in the user defaults by its observer.
struct PreferencesState {
    // The model picker's list, merged from the connected routes; the built-in Claude catalogue
    // until a model discovery has run.
    Published<QList<ClaudeModelOption>> availableModels{ claudeModelCatalog() };
    QList<ClaudeModelOption> claudeModels = claudeModelCatalog(); // discovered for Claude
    QList<ClaudeModelOption> codexModels; // discovered for Codex

    Published<QString> selectedModelID{ QStringLiteral("claude-sonnet-5-5") };
    Published<ClaudeEffort> selectedEffort{ ClaudeEffort::Medium };
    Published<bool> isKimiReasoningEnabled{ true };
    Published<bool> isKimiModalReasoningEnabled{ true };

    Published<ToolPermissionMode> selectedPermissionMode{ ToolPermissionMode::Auto };
    // The mode in effect before the last switch into plan mode.
    ToolPermissionMode lastSelectedNonPlanPermissionMode = ToolPermissionMode::Auto;
    // Steer messages typed during a run are queued instead of sent at once.
    Published<bool> isSteerQueueingEnabled{ true };

    // True only while a thread's stored model and effort are being applied, so that the observers
    // do not store them back.
    bool isApplyingThreadModelSettings = false;
    // Start-up has restored the model and effort; per-thread settings apply from then on.
    bool hasLoadedModelPreferences = false;
};
