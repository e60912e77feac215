#pragma once

#include "platform/clock.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/timeline/timeline_row_model.h"
#include "viewmodel/timeline/timeline_row_presentation.h"
#include "viewmodel/timeline/timeline_values.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <climits>
#include <optional>

class PlanFileLoader;

// The view of one agent run, as its QML draws it: which sections show (the rows, the final message
// with its copy button, the plan card, the live activity header), the rows themselves, the plan,
// the thinking panel's rows, and the view's own state (open groups, terminal rows and inline diffs,
// the copied state, the plan card's height). Made by the item of its run's card
// (AgentRunCardItem); the state starts empty and lives as long as the card. Rows and digests come from
// RunTimelineCache, so a run that streams costs a key build and a look-up per update. GUI thread only.
class AgentRunTimeline : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AgentRunValue run READ run WRITE setRun NOTIFY runChanged)
    Q_PROPERTY(TimelineHost *host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(TimelineRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(TimelineRowModel *thinkingRows READ thinkingRows CONSTANT)
    Q_PROPERTY(bool isHidden READ isHidden NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    Q_PROPERTY(QString statusWord READ statusWord NOTIFY changed)
    Q_PROPERTY(bool showsRows READ showsRows NOTIFY changed)
    Q_PROPERTY(bool showsSummaryHeader READ showsSummaryHeader NOTIFY changed)
    Q_PROPERTY(QString finalMessageText READ finalMessageText NOTIFY changed)
    Q_PROPERTY(bool showsPlanCard READ showsPlanCard NOTIFY changed)
    Q_PROPERTY(QString planText READ planText NOTIFY changed)
    Q_PROPERTY(bool isLongPlan READ isLongPlan NOTIFY changed)
    Q_PROPERTY(bool isPlanCardExpanded READ isPlanCardExpanded NOTIFY changed)
    Q_PROPERTY(bool showsLiveActivityHeader READ showsLiveActivityHeader NOTIFY changed)
    Q_PROPERTY(QString activityWord READ activityWord NOTIFY changed)
    Q_PROPERTY(bool showsFileBadge READ showsFileBadge NOTIFY changed)
    Q_PROPERTY(QString fileBadgeText READ fileBadgeText NOTIFY changed)
    Q_PROPERTY(int fileBadgeAdditions READ fileBadgeAdditions NOTIFY changed)
    Q_PROPERTY(int fileBadgeDeletions READ fileBadgeDeletions NOTIFY changed)
    Q_PROPERTY(int editedEntryCount READ editedEntryCount NOTIFY changed)
    Q_PROPERTY(bool hasCopiedSummary READ hasCopiedSummary NOTIFY changed)
    Q_PROPERTY(bool showsThinkingMenuItem READ showsThinkingMenuItem NOTIFY changed)
    Q_PROPERTY(bool showsReasoningPanel READ showsReasoningPanel WRITE setShowsReasoningPanel NOTIFY changed)

public:
    explicit AgentRunTimeline(QObject *parent = nullptr);
    ~AgentRunTimeline() override;

    AgentRunValue run() const { return m_run; }
    void setRun(const AgentRunValue &run);
    void setRun(const AgentRunRecord &record) { setRun(AgentRunValue{ record }); }
    TimelineHost *host() const { return m_host; }
    void setHost(TimelineHost *host);

    TimelineRowModel *rows() const { return m_rows; }
    TimelineRowModel *thinkingRows() const { return m_thinkingRows; }

    bool isHidden() const { return m_view.hidden; }
    bool isLive() const { return m_view.live; }
    QString statusWord() const;
    bool showsRows() const { return m_view.showsRows; }
    bool showsSummaryHeader() const { return m_view.showsSummaryHeader; }
    QString finalMessageText() const { return m_view.finalMessageText; }
    bool showsPlanCard() const { return m_view.showsPlanCard; }
    QString planText() const { return m_view.planText; }
    bool isLongPlan() const { return m_view.isLongPlan; }
    bool isPlanCardExpanded() const { return m_isPlanCardExpanded; }
    bool showsLiveActivityHeader() const { return m_view.live; }
    QString activityWord() const;
    bool showsFileBadge() const { return m_view.live && m_view.runSummary.files > 0; }
    QString fileBadgeText() const;
    int fileBadgeAdditions() const { return int(std::clamp<qint64>(m_view.runSummary.additions, 0, INT_MAX)); }
    int fileBadgeDeletions() const { return int(std::clamp<qint64>(m_view.runSummary.deletions, 0, INT_MAX)); }
    int editedEntryCount() const { return m_view.editedEntryCount; }
    bool hasCopiedSummary() const { return m_hasCopiedSummary; }
    bool showsThinkingMenuItem() const { return m_view.showsThinkingMenuItem; }
    bool showsReasoningPanel() const { return m_showsReasoningPanel; }
    void setShowsReasoningPanel(bool shows);

    std::optional<QString> planFileContent() const { return m_planFileContent; }
    const TimelineRowPresentation::ViewState &viewState() const { return m_state; }
    // The id of the plan file's load: plan file path, status, "live" or "idle", selected thread.
    QString planLoadTaskID() const { return m_planLoadTaskID; }
    // What copySummary puts on the clipboard now.
    QString summaryCopyText() const;

    // Opens or closes a group row (its collapse key in the live or finished set); nothing for a
    // row without a key.
    Q_INVOKABLE void toggleGroup(const QString &rowID);
    Q_INVOKABLE void toggleTerminalRow(const QString &rowID);
    // Opens or closes an edited-file row by its key; opening asks the window for the file's diff.
    // Nothing without a recorded file.
    Q_INVOKABLE void toggleInlineDiff(const QString &expansionKey, const QString &filePath);
    // Copies the summary (or the loaded plan), then shows the copied state for 1.2 s.
    Q_INVOKABLE void copySummary();
    Q_INVOKABLE void togglePlanCardExpanded();

    // The copy text of a run: the loaded plan alone when the run has a plan file; else its final
    // summary and, without a plan file, a paragraph of its edits ("2 files changed (+5 -1)", then
    // "Edited <path> +a -d" per file), joined by a blank line.
    static QString summaryCopyText(const AgentRunRecord &record, const QList<AgentRunEditedFile> &editedFiles,
        bool hasPlanFile, const std::optional<QString> &planFileContent);
    static QString planLoadTaskID(const std::optional<QString> &planFilePath, AgentRunStatus status, bool isLive,
        const std::optional<QString> &selectedThreadID);
    // Plans from this UTF-16 length on show in a scroll box of fixed height.
    static constexpr qsizetype longPlanLength = 1600;

Q_SIGNALS:
    void runChanged();
    void hostChanged();
    void changed();

private:
    // What the sections show, worked out from the run, the window and the view state.
    struct View {
        bool hidden = false;
        bool live = false;
        bool hasPlanFile = false;
        bool showsRows = false;
        bool showsSummaryHeader = false;
        QString finalMessageText;
        bool showsPlanCard = false;
        QString planText;
        bool isLongPlan = false;
        AgentRunSummary runSummary;
        int editedEntryCount = 0;
        bool showsThinkingMenuItem = false;
        std::optional<QString> resolvedPlanFilePath;
        bool operator==(const View &) const = default;
    };

    // What the view reads of the window for its run; a change of anything else leaves it alone.
    struct HostInputs {
        bool live = false;
        QList<RunTimeline::SpawnedSubagentEntry> spawned;
        std::optional<QString> latestPlanLikeRunID;
        bool superseded = false;
        bool operator==(const HostInputs &) const = default;
    };
    HostInputs hostInputs() const;

    void refresh();
    void presentThinkingRows(const QList<RunTimeline::TimelineRow> &rows,
        const TimelineRowPresentation::Context &context, const RunEditedEntries &entries);
    void requestUnavailableDiffs(const QList<TimelineRowPresentation::Row> &rows);
    void restartPlanLoad(const std::optional<QString> &planFilePath);
    void loadSnapshotEditedFiles();
    QList<AgentRunEditedFile> editedFiles() const;
    void setPlanFileContent(const std::optional<QString> &content);
    void setHasCopiedSummary(bool copied);

    AgentRunValue m_run;
    QPointer<TimelineHost> m_host;
    TimelineRowModel *m_rows;
    TimelineRowModel *m_thinkingRows;
    PlanFileLoader *m_planLoader = nullptr; // made with the host, whose clock it uses
    View m_view;
    HostInputs m_hostInputs;
    TimelineRowPresentation::ViewState m_state;
    bool m_hasCopiedSummary = false;
    std::optional<QString> m_planFileContent;
    bool m_isPlanCardExpanded = false;
    bool m_showsReasoningPanel = false;
    QString m_planLoadTaskID;
    bool m_hasRefreshed = false;
    QSet<QString> m_requestedDiffTasks; // inlineDiffTaskID of the loads asked for
    // The edited files of a run known only from its pre-edit snapshots, read off the GUI thread.
    QString m_snapshotFilesKey;
    QList<AgentRunEditedFile> m_snapshotFiles;
    quint64 m_snapshotGeneration = 0;
};
