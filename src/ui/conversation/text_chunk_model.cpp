#include "ui/conversation/text_chunk_model.h"

namespace {

// The end of the piece that starts at `start`, or -1 while the piece is still open (the text may
// grow into it).
qsizetype chunkEnd(QStringView text, qsizetype start)
{
    const qsizetype size = text.size();
    if (size - start <= TextChunkModel::minimumChunk)
        return -1;
    const qsizetype limit = std::min(size, start + TextChunkModel::maximumChunk);
    const qsizetype newline = text.indexOf(u'\n', start + TextChunkModel::minimumChunk);
    if (newline >= 0 && newline < limit)
        return newline + 1;
    if (size - start < TextChunkModel::maximumChunk)
        return -1;
    for (qsizetype i = limit - 1; i > start + TextChunkModel::minimumChunk; --i) {
        if (text[i] == u' ' || text[i] == u'\t')
            return i + 1;
    }
    return limit;
}

} // namespace

TextChunkModel::TextChunkModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

QList<qsizetype> TextChunkModel::chunkStarts(QStringView text, QList<qsizetype> knownStarts)
{
    // The known starts are kept while they lie inside the text; the last one is looked at again.
    while (!knownStarts.isEmpty() && knownStarts.last() >= text.size())
        knownStarts.removeLast();
    if (knownStarts.isEmpty())
        knownStarts.append(0);
    for (qsizetype end = chunkEnd(text, knownStarts.last()); end > 0 && end < text.size();
         end = chunkEnd(text, knownStarts.last()))
        knownStarts.append(end);
    return knownStarts;
}

void TextChunkModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Pieces that lie wholly in the part the old and new text share stay as they are.
    qsizetype common = 0;
    const qsizetype shorter = std::min(text.size(), m_text.size());
    if (text.size() >= m_text.size() && QStringView(text).left(shorter) == QStringView(m_text))
        common = shorter;
    else
        while (common < shorter && text[common] == m_text[common])
            ++common;
    QList<qsizetype> kept;
    for (int i = 0; i + 1 < m_starts.size() && m_starts[i + 1] <= common; ++i)
        kept.append(m_starts[i]);
    const QList<qsizetype> starts = text.isEmpty() ? QList<qsizetype>() : chunkStarts(text, kept);

    const int oldRows = int(m_starts.size());
    const int newRows = int(starts.size());
    const auto end = [](const QList<qsizetype> &list, int row, qsizetype size) {
        return row + 1 < list.size() ? list[row + 1] : size;
    };
    int firstChanged = 0;
    while (firstChanged < std::min(oldRows, newRows) && starts[firstChanged] == m_starts[firstChanged]
        && end(starts, firstChanged, text.size()) == end(m_starts, firstChanged, m_text.size())
        && end(starts, firstChanged, text.size()) <= common)
        ++firstChanged;
    if (newRows < oldRows) {
        beginRemoveRows({}, newRows, oldRows - 1);
        m_starts.resize(newRows);
        endRemoveRows();
    }
    m_text = text;
    const int sharedRows = std::min(oldRows, newRows);
    for (int row = 0; row < sharedRows; ++row)
        m_starts[row] = starts[row];
    if (firstChanged < sharedRows)
        Q_EMIT dataChanged(index(firstChanged), index(sharedRows - 1), { TextRole });
    if (newRows > oldRows) {
        beginInsertRows({}, oldRows, newRows - 1);
        m_starts = starts;
        endInsertRows();
    }
    Q_EMIT textChanged();
}

int TextChunkModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_starts.size());
}

QVariant TextChunkModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != TextRole)
        return {};
    const qsizetype start = m_starts[index.row()];
    const qsizetype end = index.row() + 1 < m_starts.size() ? m_starts[index.row() + 1] : m_text.size();
    // The piece without the line break it ends with: the next piece starts on a new line anyway.
    qsizetype length = end - start;
    if (length > 0 && index.row() + 1 < m_starts.size() && m_text[end - 1] == u'\n')
        --length;
    return m_text.mid(start, length);
}

QHash<int, QByteArray> TextChunkModel::roleNames() const
{
    return { { TextRole, "piece" } };
}
