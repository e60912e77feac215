#pragma once

#include "model/claude_effort.h"
#include "ui/newchat/new_chat_project_picker.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The project picker of a new chat for QML: the folders it lists for the current search, one row
// each, the highlight the arrow keys and the pointer move, and the choice. It never closes itself:
// a choice is reported through folderChosen(); the add row is the view's. GUI thread only.
class NewChatProjectPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the project selector")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The row that shows the highlight, -1 for none.
    Q_PROPERTY(int highlightedRow READ highlightedRow NOTIFY highlightChanged)
    // Whether the last highlight change came from an arrow key (the highlight glides), not from
    // typing or the pointer (it jumps).
    Q_PROPERTY(bool highlightGlides READ highlightGlides NOTIFY highlightChanged)
    Q_PROPERTY(bool showsRecentHeader READ showsRecentHeader NOTIFY queryChanged)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY queryChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY queryChanged)
    // "blue" or "purple": the accent pair of the search field and the selected row.
    Q_PROPERTY(QString tint READ tint NOTIFY tintChanged)

public:
    enum Role {
        EntryIDRole = Qt::UserRole + 1,
        TitleRole,
        PathRole,
        FullPathRole,
        MonogramRole,
        MonogramPointSizeRole,
        AgeLabelRole,
        IsSelectedRole,
        IsHighlightedRole,
        // The folder is not there any more (moved or deleted since its chats were written).
        IsMissingRole,
    };

    explicit NewChatProjectPickerModel(QObject *parent = nullptr);

    // A fresh presentation: the folders ranked (each looked up on disk once, so a folder that has
    // gone is marked), the search empty, the selected folder (or the first)
    // highlighted. Ages are told at `now`.
    void present(const QList<ClaudeThreadFolder> &folders, const std::optional<QString> &selectedProjectPath,
        ReasoningEnergyTint tint, const QDateTime &now);
    // New folders, selection or tint while the picker stays presented: the search and the highlight
    // stay (a highlighted folder that left the list highlights nothing).
    void update(const QList<ClaudeThreadFolder> &folders, const std::optional<QString> &selectedProjectPath,
        ReasoningEnergyTint tint, const QDateTime &now);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int highlightedRow() const;
    bool highlightGlides() const { return m_highlightGlides; }
    bool showsRecentHeader() const { return m_query.isEmpty(); }
    bool showsClearButton() const { return !m_query.isEmpty(); }
    QString noMatchText() const;
    QString tint() const { return rawValue(m_tint); }

    // Down (+1) and Up (-1) in the search field; the key counts as handled even with nothing listed.
    Q_INVOKABLE bool moveHighlight(int delta);
    // Return in the search field: the highlighted folder, else the first listed.
    Q_INVOKABLE void selectHighlightedEntry();
    // The pointer entered a row.
    Q_INVOKABLE void hoverRow(int row);
    Q_INVOKABLE void chooseRow(int row);

    const QList<NewChatProjectPicker::Entry> &rankedEntries() const { return m_ranked; }
    std::optional<QString> highlightedID() const { return m_highlightedID; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void folderChosen(const ClaudeThreadFolder &folder);
    void queryChanged();
    void highlightChanged();
    void countChanged();
    void tintChanged();
    // The list should scroll by the least amount that shows this row whole.
    void scrollToRowRequested(int row);

private:
    struct Row {
        NewChatProjectPicker::Entry entry;
        QString title;
        QString path;
        QString monogram;
        QString ageLabel;
        bool isMissing = false;
    };

    Row rowFor(const NewChatProjectPicker::Entry &entry) const;
    void setRows(const QList<NewChatProjectPicker::Entry> &entries);
    void setHighlight(const std::optional<QString> &id, bool glides);
    void setKeyboardScrollTarget(const std::optional<QString> &id);
    int rowOf(const std::optional<QString> &id) const;
    QList<NewChatProjectPicker::Entry> filtered() const;

    QList<NewChatProjectPicker::Entry> m_ranked;
    QList<Row> m_rows;
    std::optional<QString> m_selectedProjectPath;
    ReasoningEnergyTint m_tint = ReasoningEnergyTint::Blue;
    QDateTime m_now;
    QString m_home;
    // The listed folders that are not on disk, as of the last presentation or update.
    QSet<QString> m_missingPaths;
    QString m_query;
    std::optional<QString> m_highlightedID;
    std::optional<QString> m_keyboardScrollTarget;
    bool m_highlightGlides = false;
};
