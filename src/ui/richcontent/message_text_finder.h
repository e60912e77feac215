#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MessageTextFindHighlighter;

// The find bar's search over a text shown read-only: every occurrence of the query, ignoring case
// and without overlaps, one of them current. Next and previous wrap around the text. While the bar
// is open (`active`) the matches are painted into the shown document (the current one stronger);
// closing it takes the paint away. Positions are UTF-16 offsets into `text`. GUI thread.
class MessageTextFinder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    // The document that shows `text`, painted with the matches while active.
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY matchesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY matchesChanged)
    Q_PROPERTY(int currentStart READ currentStart NOTIFY matchesChanged)
    Q_PROPERTY(int currentEnd READ currentEnd NOTIFY matchesChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY matchesChanged)

public:
    explicit MessageTextFinder(QObject *parent = nullptr);
    ~MessageTextFinder() override;

    // Where `query` occurs in `text`, ignoring case, each match starting after the previous one
    // ends. None for an empty query.
    static QList<int> matchStarts(const QString &text, const QString &query);
    // What the bar says: nothing for an empty query, "Not found" without matches, else "2 of 5"
    // (`current` counted from 0).
    static QString countText(const QString &query, int current, int count);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);

    int matchCount() const { return int(m_starts.size()); }
    // -1 without matches.
    int currentIndex() const { return m_current; }
    int currentStart() const { return m_current < 0 ? -1 : m_starts.at(m_current); }
    int currentEnd() const { return m_current < 0 ? -1 : m_starts.at(m_current) + int(m_query.size()); }
    QString countText() const { return countText(m_query, m_current, matchCount()); }
    const QList<int> &starts() const { return m_starts; }

    // The next or previous match becomes current, wrapping at the ends.
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();

Q_SIGNALS:
    void textChanged();
    void queryChanged();
    void activeChanged();
    void documentChanged();
    void matchesChanged();

private:
    // Finds the matches again; the new current match is the first one that starts at or after
    // where the last current match started (the first of all when none does).
    void search();
    void setCurrent(int index);
    void repaint();

    QString m_text;
    QString m_query;
    bool m_active = false;
    QPointer<QQuickTextDocument> m_document;
    QPointer<MessageTextFindHighlighter> m_highlighter;
    QList<int> m_starts;
    int m_current = -1;
    int m_anchor = 0; // where the last current match started, kept while nothing matches
};
