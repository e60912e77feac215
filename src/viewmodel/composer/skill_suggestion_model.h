#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One skill offered while a skill query is typed in the composer.
struct SkillSuggestionRow {
    QString id; // the skill's id
    QString displayName;
    QString summary;
    QString sourceLabel; // "Personal", "System", "OpenAI Curated", "Anthropic", "Local Bridge"
    int revision = 0;

    bool operator==(const SkillSuggestionRow &) const = default;
};

// The composer's skill suggestions, at most 8, in the installed order (vm.composer.skillSuggestions).
//
// Roles (QML names): skillId, displayName, summary, sourceLabel, revision.
class SkillSuggestionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { SkillIdRole = Qt::UserRole + 1, DisplayNameRole, SummaryRole, SourceLabelRole, RevisionRole };
    Q_ENUM(Role)

    explicit SkillSuggestionModel(QObject *parent = nullptr);

    void setRows(QList<SkillSuggestionRow> rows);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    QList<SkillSuggestionRow> m_rows;
};
