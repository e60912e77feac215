#pragma once

#include "viewmodel/messages/run_card_model.h"

#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The newest entries of a run's log that are not the agent's own answer text (commands, their
// output, steps and notes), at most `limit` of them, oldest first.
class RunLogTailModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RunLogTailModel(QObject *parent = nullptr);
    void setLog(QAbstractItemModel *log);
    void setLimit(int limit);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void refresh();

    int m_limit = 6;
    QSet<int> m_shown; // source rows
};

// What a run card shows of its run: a headline (what the run does now, or how it ended), the tail
// of its log, and its answer: the live narrative while it runs, then its final text (the last
// narrative when it left none).
class RunCardPresentation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RunCardModel *card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY presentationChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY presentationChanged)
    Q_PROPERTY(QString answerText READ answerText NOTIFY presentationChanged)
    Q_PROPERTY(QAbstractItemModel *logTail READ logTail CONSTANT)

public:
    explicit RunCardPresentation(QObject *parent = nullptr);

    RunCardModel *card() const { return m_card; }
    void setCard(RunCardModel *card);
    QString headline() const;
    bool isRunning() const;
    QString answerText() const;
    QAbstractItemModel *logTail() const { return m_logTail; }

Q_SIGNALS:
    void cardChanged();
    void presentationChanged();

private:
    QPointer<RunCardModel> m_card;
    RunLogTailModel *m_logTail;
};
