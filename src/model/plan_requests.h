#pragma once

#include <QList>
#include <QString>

#include <optional>

// What an agent in plan mode asks of the user: answers to multiple-choice questions, or leave to
// leave plan mode and carry out a finished plan. Held until the user answers; never saved.

struct PlanUserQuestionOption {
    QString label; // shown, and returned as the answer
    QString description; // shown under the label

    bool operator==(const PlanUserQuestionOption &) const = default;
};

struct PlanUserQuestion {
    QString question;
    QString header; // a short heading or chip label
    QList<PlanUserQuestionOption> options; // in the agent's order
    bool multiSelect = false; // several options may be chosen

    bool operator==(const PlanUserQuestion &) const = default;
};

// The questions of one question tool call; the answer is addressed to the tool call.
struct PlanUserInputRequest {
    QString toolUseID;
    QList<PlanUserQuestion> questions;

    bool operator==(const PlanUserInputRequest &) const = default;
};

// A finished plan awaiting approval.
struct PlanExitModeRequest {
    QString toolUseID;
    QString summary;
    QString plan; // markdown
    std::optional<QString> planFilePath; // where the agent wrote the plan, when known

    bool operator==(const PlanExitModeRequest &) const = default;
};
