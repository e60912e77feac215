#pragma once

#include "viewmodel/git/github_sheet_rules.h"

#include <QAbstractListModel>
#include <QList>

// The GitHub sheet's three next-step rows, always all three in their order. A row that cannot be
// taken carries the reason, which its tooltip shows.
class NextStepListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        StepRole = Qt::UserRole + 1,
        TitleRole,
        SymbolRole,
        IsAvailableRole,
        IsSelectedRole,
        UnavailableReasonRole
    };
    Q_ENUM(Role)

    explicit NextStepListModel(QObject *parent = nullptr);

    void update(GitHubNextStep selected, const GitActions::RepositoryState &state);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        GitHubNextStep step = GitHubNextStep::Commit;
        bool isAvailable = false;
        bool isSelected = false;
        QString unavailableReason;
        bool operator==(const Row &) const = default;
    };
    QList<Row> m_rows;
};
