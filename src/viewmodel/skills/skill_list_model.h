#pragma once

#include "model/skill_library_item.h"

#include <QAbstractListModel>
#include <QSet>

// One section of the skills library as its grid shows it: the items that match the search, each
// with whether its switch is on and whether it is being installed.
class SkillListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        SlugRole,
        DisplayNameRole,
        SummaryRole,
        IconSourceRole, // the item's picture; an empty URL when it has none
        FallbackSymbolRole, // the symbol drawn without a picture
        HasSourceRole,
        IsInstallableRole, // the plus button installs (else it opens the source)
        InstallHelpRole, // "Install skill" or "Open skill source"
        IsEnabledRole,
        IsInstallingRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<SkillLibraryItem> &items() const { return m_items; }

    // Replaces the items: row by row when the ids stay in the same order, else as a reset.
    void setItems(const QList<SkillLibraryItem> &items);
    // The switch and install states of every row, from the sets of item ids.
    void setStates(const QSet<QString> &enabledIDs, const QSet<QString> &installingIDs);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Whether the plus button of a recommended item installs it: it can be downloaded, or it is
    // the computer-use skill.
    static bool isInstallable(const SkillLibraryItem &item);

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        QString fallbackSymbol;
        bool isEnabled = false;
        bool isInstalling = false;
    };

    QList<SkillLibraryItem> m_items;
    QList<Row> m_rows;
    QSet<QString> m_enabledIDs;
    QSet<QString> m_installingIDs;
};
