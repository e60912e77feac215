#include "ui/richcontent/message_text_finder.h"

#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

// Paints the finder's matches into a document's layout (not into its text: selection, copying and
// the text itself stay as they are).
class MessageTextFindHighlighter : public QSyntaxHighlighter
{
public:
    MessageTextFindHighlighter(QTextDocument *document, const MessageTextFinder &finder)
        : QSyntaxHighlighter(document)
        , m_finder(finder)
    {
        m_match.setBackground(QColor(255, 214, 51, 90));
        m_current.setBackground(QColor(255, 214, 51));
        m_current.setForeground(Qt::black);
    }

protected:
    void highlightBlock(const QString &text) override
    {
        if (!m_finder.isActive() || m_finder.matchCount() == 0)
            return;
        const int blockStart = currentBlock().position();
        const int blockEnd = blockStart + int(text.size());
        const int length = int(m_finder.query().size());
        const QList<int> &starts = m_finder.starts();
        // The first match that ends inside or after this block.
        auto at = std::lower_bound(starts.begin(), starts.end(), blockStart - length + 1);
        for (; at != starts.end() && *at < blockEnd; ++at) {
            const int from = std::max(*at, blockStart);
            const int to = std::min(*at + length, blockEnd);
            const bool isCurrent = int(at - starts.begin()) == m_finder.currentIndex();
            setFormat(from - blockStart, to - from, isCurrent ? m_current : m_match);
        }
    }

private:
    const MessageTextFinder &m_finder;
    QTextCharFormat m_match;
    QTextCharFormat m_current;
};

MessageTextFinder::MessageTextFinder(QObject *parent)
    : QObject(parent)
{ }

MessageTextFinder::~MessageTextFinder()
{
    // The highlighter belongs to the document, which may outlive this finder.
    delete m_highlighter.data();
}

QList<int> MessageTextFinder::matchStarts(const QString &text, const QString &query)
{
    QList<int> starts;
    if (query.isEmpty())
        return starts;
    for (qsizetype at = text.indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(query, at + query.size(), Qt::CaseInsensitive))
        starts.append(int(at));
    return starts;
}

QString MessageTextFinder::countText(const QString &query, int current, int count)
{
    if (query.isEmpty())
        return {};
    if (count == 0)
        return tr("Not found");
    return tr("%1 of %2").arg(current + 1).arg(count);
}

void MessageTextFinder::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    search();
}

void MessageTextFinder::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    // Typing on keeps the search where it stands: the match under it or the next one.
    search();
}

void MessageTextFinder::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    repaint();
}

void MessageTextFinder::setDocument(QQuickTextDocument *document)
{
    if (document == m_document)
        return;
    delete m_highlighter.data();
    m_document = document;
    if (document && document->textDocument())
        m_highlighter = new MessageTextFindHighlighter(document->textDocument(), *this);
    Q_EMIT documentChanged();
}

void MessageTextFinder::next()
{
    if (!m_starts.isEmpty())
        setCurrent((m_current + 1) % int(m_starts.size()));
}

void MessageTextFinder::previous()
{
    if (!m_starts.isEmpty())
        setCurrent((m_current - 1 + int(m_starts.size())) % int(m_starts.size()));
}

void MessageTextFinder::search()
{
    m_starts = matchStarts(m_text, m_query);
    const auto after = std::lower_bound(m_starts.cbegin(), m_starts.cend(), m_anchor);
    m_current = m_starts.isEmpty() ? -1 : (after == m_starts.cend() ? 0 : int(after - m_starts.cbegin()));
    if (m_current >= 0)
        m_anchor = m_starts.at(m_current);
    Q_EMIT matchesChanged();
    repaint();
}

void MessageTextFinder::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    m_anchor = m_starts.at(index);
    Q_EMIT matchesChanged();
    repaint();
}

void MessageTextFinder::repaint()
{
    if (m_highlighter)
        m_highlighter->rehighlight();
}
