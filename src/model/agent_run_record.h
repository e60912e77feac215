#pragma once

#include "model/agent_activity_label.h"
#include "model/agent_run_log_entry.h"
#include "model/ai_provider.h"
#include "model/git_diff_line.h"
#include "model/json_decoder.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// State of a run. JSON: the raw string.
enum class AgentRunStatus { Running, Completed, Failed, Cancelled };

template <> struct RawEnumTraits<AgentRunStatus> {
    static constexpr std::array<std::pair<AgentRunStatus, QStringView>, 4> values{ {
        { AgentRunStatus::Running, u"running" },
        { AgentRunStatus::Completed, u"completed" },
        { AgentRunStatus::Failed, u"failed" },
        { AgentRunStatus::Cancelled, u"cancelled" },
    } };
};

// One file a run changed. Identified by `path`; every key is required in JSON.
struct AgentRunEditedFile {
    QString path;
    qint64 additions = 0;
    qint64 deletions = 0;
    bool tooLargeToRenderInline = false; // its diff is too large to be drawn inline

    bool operator==(const AgentRunEditedFile &) const = default;
    QJsonObject toJson() const;
    static Decoded<AgentRunEditedFile> fromJson(const QJsonObject &json);
};

// Totals of a run's edits; every key is required in JSON.
struct AgentRunSummary {
    qint64 files = 0;
    qint64 additions = 0;
    qint64 deletions = 0;

    bool operator==(const AgentRunSummary &) const = default;
    QJsonObject toJson() const;
    static Decoded<AgentRunSummary> fromJson(const QJsonObject &json);

    // One file per element (a path listed twice counts twice); negative line counts count as 0.
    static AgentRunSummary fromEditedFiles(const QList<AgentRunEditedFile> &editedFiles);
};

// "Edited a.c, b.h (+12 -3)": each file's name (its path's last component, else the whole path) and
// the given counts, a "%" in a name kept as it is. The final summary of a run that edited files and
// said nothing.
QString editedFilesSummaryText(const QList<AgentRunEditedFile> &files, qint64 additions, qint64 deletions);

// A file as it was before a run first edited it, for undo.
struct FileUndoSnapshot {
    bool exists = false;
    std::optional<QString> text; // unset when the file did not exist

    bool operator==(const FileUndoSnapshot &) const = default;
    QJsonObject toJson() const;
    static Decoded<FileUndoSnapshot> fromJson(const QJsonObject &json);
};

// One entry of an agent's to-do list.
struct AgentTodoItem {
    QString content;
    QString status; // exactly as the agent reports it ("in_progress", "completed", ...)
    std::optional<QString> activeForm; // the wording while the item is being worked on

    bool operator==(const AgentTodoItem &) const = default;
    QJsonObject toJson() const;
    static Decoded<AgentTodoItem> fromJson(const QJsonObject &json);

    // The active form (untrimmed) while the item is in progress and has one that is not blank;
    // otherwise the content.
    QString displayText() const;

    // The status trimmed, lower-cased and with every "-" as "_": how every reader compares it.
    QString normalizedStatus() const;
    bool isCompleted() const;
    bool isInProgress() const;
};

// The record of one agent run: from the user's message until the agent stops. Identified by `id`.
// Built while a run streams, rebuilt from transcripts, carried by the chat message that shows the
// run, and saved per thread as JSON by the run-record store.
struct AgentRunRecord {
    QString id;
    QString runID;
    QString messageID; // the chat message that shows the run
    // The run has a message of its own in the conversation; false hides it (a plan run that
    // asked questions, say).
    bool showsInlineChatDisplay = true;
    std::optional<QString> sessionID;
    std::optional<QString> assistantMessageID;
    QDateTime startedAt = JsonDate::distantPast();
    std::optional<QDateTime> finishedAt;
    std::optional<double> durationSeconds;
    AgentRunStatus status = AgentRunStatus::Completed;
    // A status a newer version wrote that this one does not know: the record reads as completed,
    // and the raw value goes back into the file while the status stays completed.
    std::optional<QString> unrecognizedStatus;
    AgentActivityLabel currentActivity = AgentActivityLabel::Thinking;
    QList<AgentActivityLabel> activityHistory{ AgentActivityLabel::Thinking }; // oldest first
    QList<AgentRunLogEntry> logEntries; // oldest first
    bool isLogTruncated = false; // older entries were dropped to bound the log
    QString finalSummary;
    AgentRunSummary fileSummary;
    QList<AgentRunEditedFile> editedFiles;
    std::optional<QHash<QString, QList<GitDiffLine>>> persistedInlineDiffLinesByPath;
    std::optional<QHash<QString, FileUndoSnapshot>> persistedPreEditSnapshotsByPath;
    std::optional<QString> diffBaselineRef;
    std::optional<QString> diffFinalRef;
    bool wereChangesUndone = false;
    bool isLogExpanded = false;
    bool isPlanRun = false;
    bool hadPlanQuestions = false;
    std::optional<QString> planFilePath;
    std::optional<AIProvider> modelProvider;
    std::optional<QString> modelLabel;
    std::optional<QString> reasoningLabel; // "Medium", "Extra High", ...
    std::optional<QString> reasoningTint; // "blue" or "purple"

    bool operator==(const AgentRunRecord &) const = default;

    // Every key named after its field; the seventeen fields that are not optional are always
    // written, the optional ones only when set.
    QJsonObject toJson(JsonDateForm dateForm) const;

    // Missing keys (and nulls) take defaults: a fresh id, runID and messageID following the id,
    // completed, thinking, a history of the current activity, a summary computed from the edited
    // files. A value of the wrong type fails, and nested records are strict. Closed-set values
    // this version does not know (written by a newer one) keep the record: an unknown status
    // reads as completed, an unknown activity as thinking, an unknown provider as unset, and a
    // diff line of an unknown kind is left out of its list.
    static Decoded<AgentRunRecord> fromJson(const QJsonObject &json, JsonDateForm dateForm);

    // Decodes the records one by one: a record that cannot be decoded is left out (and reported in
    // `skipped` when given) instead of losing the others.
    static QList<AgentRunRecord> listFromJson(
        const QJsonArray &array, JsonDateForm dateForm, QList<DecodeError> *skipped = nullptr);
    static QJsonArray listToJson(const QList<AgentRunRecord> &records, JsonDateForm dateForm);
};

// Sets the run's current activity and appends it to the history unless the history already ends
// with it, so the history holds no two equal neighbours.
void setCurrentActivity(AgentActivityLabel label, AgentRunRecord &record);

// Edited files by path, in the user's locale with case ignored.
bool editedFilePrecedes(const AgentRunEditedFile &a, const AgentRunEditedFile &b);

// Records by `startedAt` only: records of one start keep their order, so a record appended after
// the stored ones stays behind a stored record of the same start.
bool agentRunRecordStartPrecedes(const AgentRunRecord &a, const AgentRunRecord &b);

size_t qHash(const AgentRunEditedFile &file, size_t seed = 0);
size_t qHash(const AgentRunSummary &summary, size_t seed = 0);
size_t qHash(const FileUndoSnapshot &snapshot, size_t seed = 0);
size_t qHash(const AgentTodoItem &item, size_t seed = 0);
size_t qHash(const AgentRunRecord &record, size_t seed = 0);
