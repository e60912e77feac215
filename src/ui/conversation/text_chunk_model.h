#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A long text as consecutive pieces, each a row with its "piece", so that a view lays out each
// piece as a text item of its own: when a streamed answer grows, only its last piece changes and
// is laid out again, however long the answer is. Pieces end after a line break once they hold 2 KB,
// or at the last blank before 8 KB in a text without line breaks; a piece's end depends only on the
// text up to it, so the pieces before the last stay the same while the text grows.
class TextChunkModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    static constexpr qsizetype minimumChunk = 2048;
    static constexpr qsizetype maximumChunk = 8192;

    enum Role { TextRole = Qt::UserRole + 1 };

    explicit TextChunkModel(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    // Where the pieces of `text` begin.
    static QList<qsizetype> chunkStarts(QStringView text, QList<qsizetype> knownStarts = {});

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    QList<qsizetype> m_starts;
};
