#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantList>

// The cards of one provider's deck, one row per account in the store's order (primary first),
// identified by the account id: an added or removed account is one inserted or removed row, a
// change of what a card shows one dataChanged of its row.
class AccountCardModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Row {
        QString id;
        QString label;
        QString subtitle;
        QString centreText;
        QString capsuleText; // "Sign in", "In use", the reset text, or "Ready"
        QString spokenSummary;
        QString emptyWindowsText;
        QString email; // the rename field's placeholder; empty when unknown
        QString nickname;
        QVariantList windows; // the first two ProviderUsageWindow
        bool isActive = false;
        bool isPrimary = false;
        bool needsSignIn = false;
        bool isAtLimit = false;
        bool operator==(const Row &) const = default;
    };

    enum Role {
        AccountIdRole = Qt::UserRole + 1,
        LabelRole,
        SubtitleRole,
        CentreTextRole,
        CapsuleTextRole,
        SpokenSummaryRole,
        EmptyWindowsTextRole,
        EmailRole,
        NicknameRole,
        WindowsRole,
        IsActiveRole,
        IsPrimaryRole,
        NeedsSignInRole,
        IsAtLimitRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    // Removes the rows whose account is gone, inserts the new ones where they stand, and announces
    // the rows whose content changed.
    void setRows(const QList<Row> &rows);

private:
    QList<Row> m_rows;
};
