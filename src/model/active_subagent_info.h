#pragma once

#include "model/rgba_color.h"

#include <QString>

#include <optional>

// One subagent of the current run as the composer's subagent card lists it. Identified by `id`.
struct ActiveSubagentInfo {
    // The listed thread's id, or the parent session id, "::subagent::" and the agent id taken
    // from the transcript's file name.
    QString id;
    std::optional<QString> threadID; // absent for a subagent known only from its transcript file
    QString displayName; // the thread's nickname, "Agent" when it has none
    QString agentType; // see agentTypeFromTitle
    RgbaColor color;
    bool isBusy = false; // waits for the user, or its transcript does not show the turn completed
    bool hasPendingPermission = false;
    QString activityText; // "Awaiting response", "Awaiting approval", "Thinking", "Completed" or the activity
    std::optional<QString> model; // read from the end of its transcript
    std::optional<QString> agentDescription; // "description" of its meta file

    // The agent type when the meta file gives none: from the lower-cased title, "explorer",
    // "planner", "test-runner" or "agent".
    static QString agentTypeFromTitle(const QString &title)
    {
        using namespace Qt::StringLiterals;
        const QString lowered = title.toLower();
        if (lowered.contains("explore"_L1))
            return u"explorer"_s;
        if (lowered.contains("plan"_L1))
            return u"planner"_s;
        if (lowered.contains("test"_L1))
            return u"test-runner"_s;
        return u"agent"_s;
    }
};
