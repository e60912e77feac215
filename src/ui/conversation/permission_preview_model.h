#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <limits>

// The file changes a permission request would make, as the prompt lists them: one row per file
// with its verb ("Editing", "Adding", ...), its name, the name it had before a rename, its line
// counts and, for a file the user opened, its diff lines. The files the user opened are forgotten
// when another request is shown, so a new request starts with every diff closed.
class PermissionPreviewModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The request's edit preview as vm.requests gives it ("files", "additions", "deletions",
    // "items"); empty without one.
    Q_PROPERTY(QVariantMap preview READ preview WRITE setPreview NOTIFY previewChanged)
    Q_PROPERTY(QString requestID READ requestID WRITE setRequestID NOTIFY requestIDChanged)

    Q_PROPERTY(bool hasFiles READ hasFiles NOTIFY previewChanged)
    Q_PROPERTY(QString filesText READ filesText NOTIFY previewChanged)
    Q_PROPERTY(QString additionsText READ additionsText NOTIFY previewChanged)
    Q_PROPERTY(QString deletionsText READ deletionsText NOTIFY previewChanged)
    // The most an open diff may take, so that the card leaves room above it (no limit by default);
    // an open diff keeps three lines however little room there is.
    Q_PROPERTY(
        double maximumDiffHeight READ maximumDiffHeight WRITE setMaximumDiffHeight NOTIFY maximumDiffHeightChanged)
    // A file's diff is open.
    Q_PROPERTY(bool hasOpenDiff READ hasOpenDiff NOTIFY openDiffsChanged)

public:
    enum Role {
        FileIDRole = Qt::UserRole + 1,
        VerbRole,
        FileNameRole,
        OriginalNameRole, // "(from old.txt)", or empty
        AdditionsTextRole,
        DeletionsTextRole,
        HasDiffRole,
        IsExpandedRole,
        DiffHeightRole,
        DiffLinesRole, // [{lineID, marker, text, kind}], only while expanded
    };

    explicit PermissionPreviewModel(QObject *parent = nullptr);

    QVariantMap preview() const { return m_preview; }
    void setPreview(const QVariantMap &preview);
    QString requestID() const { return m_requestID; }
    void setRequestID(const QString &requestID);

    bool hasFiles() const { return !m_files.isEmpty(); }
    double maximumDiffHeight() const { return m_maximumDiffHeight; }
    void setMaximumDiffHeight(double height);
    bool hasOpenDiff() const { return !m_expanded.isEmpty(); }
    QString filesText() const;
    QString additionsText() const;
    QString deletionsText() const;

    // Opens or closes a file's diff; a file without diff lines stays closed.
    Q_INVOKABLE void toggle(const QString &fileID);

    // The height of an open diff: 18 px a line, between 90 and 320, and at most `maximum` but never
    // below three lines.
    static double diffHeight(qsizetype lineCount, double maximum = std::numeric_limits<double>::infinity());

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void previewChanged();
    void requestIDChanged();
    void maximumDiffHeightChanged();
    void openDiffsChanged();

private:
    struct File {
        QString id;
        QString verb;
        QString fileName;
        QString originalName;
        qint64 additions = 0;
        qint64 deletions = 0;
        QVariantList diffLines;
    };

    QVariantMap m_preview;
    QString m_requestID;
    QString m_lastShownRequestID;
    QList<File> m_files;
    QSet<QString> m_expanded;
    double m_maximumDiffHeight = std::numeric_limits<double>::infinity();
};
