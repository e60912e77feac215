#pragma once

#include "model/agent_run_record.h"
#include "viewmodel/timeline/inline_diff_model.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/timeline/timeline_values.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

// What the run changes card shows: the run's change totals and its action (undo, redo, their
// progress or "Undid"), and its edited files, each of which opens its inline diff. The first 24
// files are rows; "+N more files" says how many more there are. Diffs come from the window's
// timeline host, which loads them on request. Roles: "expansionKey", "displayName", "additions",
// "deletions", "isExpanded", "diffState", "diffLines" (an InlineDiffModel, empty while closed),
// "diffHeight", "filePath". GUI thread only.
class RunChangesCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentRunValue run READ run WRITE setRun NOTIFY inputsChanged)
    Q_PROPERTY(TimelineHost *host READ host WRITE setHost NOTIFY inputsChanged)
    // The undo or redo the window is carrying out for this run: "undo", "redo" or empty.
    Q_PROPERTY(QString inFlightAction READ inFlightAction WRITE setInFlightAction NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(double additions READ additions NOTIFY inputsChanged)
    Q_PROPERTY(double deletions READ deletions NOTIFY inputsChanged)
    Q_PROPERTY(ActionControl actionControl READ actionControl NOTIFY inputsChanged)
    Q_PROPERTY(QString moreFilesText READ moreFilesText NOTIFY inputsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY inputsChanged)

public:
    enum class ActionControl { None, Redoing, Undoing, Redo, Undo, Undid };
    Q_ENUM(ActionControl)
    enum class DiffState { TooLarge, Loading, Unavailable, Lines };
    Q_ENUM(DiffState)
    enum Role {
        ExpansionKeyRole = Qt::UserRole + 1,
        DisplayNameRole,
        AdditionsRole,
        DeletionsRole,
        IsExpandedRole,
        DiffStateRole,
        DiffLinesRole,
        DiffHeightRole,
        FilePathRole,
    };

    static constexpr int shownFileLimit = 24;
    static constexpr int shownDiffLineLimit = 170;

    explicit RunChangesCardModel(QObject *parent = nullptr);
    ~RunChangesCardModel() override;

    AgentRunValue run() const { return m_run; }
    void setRun(const AgentRunValue &run);
    TimelineHost *host() const { return m_host; }
    void setHost(TimelineHost *host);
    QString inFlightAction() const { return m_inFlightAction; }
    void setInFlightAction(const QString &action);

    QString title() const;
    double additions() const;
    double deletions() const;
    ActionControl actionControl() const;
    QString moreFilesText() const;

    // Opens a closed file's diff (and asks the host for its lines) or closes an open one; returns
    // whether it is open now.
    Q_INVOKABLE bool toggleInlineDiff(const QString &expansionKey);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The recorded summary when it counts files, else the edited files' count and their line
    // counts (negative counts as 0).
    static AgentRunSummary summaryTotals(const AgentRunRecord &run);
    static bool canUndo(const AgentRunRecord &run);
    static bool canRedo(const AgentRunRecord &run);
    static ActionControl actionControlFor(const AgentRunRecord &run, const QString &inFlightAction);
    // "<run id>|<path>", untrimmed.
    static QString expansionKey(const AgentRunRecord &run, const AgentRunEditedFile &file);
    // "+<n> more files" past the shown rows ("+1 more file"); empty when every file is a row.
    static QString moreFilesText(qsizetype editedFileCount);
    // The height of a diff of `lineCount` lines: 18 per line shown, between 60 and 220.
    static int diffHeight(qsizetype lineCount);

Q_SIGNALS:
    void inputsChanged();

private:
    struct Row {
        AgentRunEditedFile file;
        QString expansionKey;
        std::unique_ptr<InlineDiffModel> lines; // while open
    };

    void rebuild();
    void refreshDiffs();
    DiffState diffState(const Row &row) const;
    QList<GitDiffLine> shownLines(const Row &row) const;

    AgentRunValue m_run;
    QPointer<TimelineHost> m_host;
    QMetaObject::Connection m_hostConnection;
    QString m_inFlightAction;
    std::vector<Row> m_rows;
    QSet<QString> m_expanded;
};
