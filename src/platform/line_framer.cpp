#include "platform/line_framer.h"

#include "model/plain_text.h"

#include <QString>

void LineFramer::feed(QByteArrayView bytes, const LineHandler &handler)
{
    qsizetype scanFrom = m_buffer.size();
    m_buffer.append(bytes);
    qsizetype lineStart = 0;
    for (qsizetype end = m_buffer.indexOf('\n', scanFrom); end >= 0; end = m_buffer.indexOf('\n', lineStart)) {
        deliver(QByteArrayView(m_buffer).sliced(lineStart, end - lineStart), handler);
        lineStart = end + 1;
    }
    if (lineStart > 0)
        m_buffer.remove(0, lineStart);
}

void LineFramer::finish(const LineHandler &handler)
{
    if (!m_buffer.isEmpty())
        deliver(m_buffer, handler);
    m_buffer.clear();
}

void LineFramer::deliver(QByteArrayView line, const LineHandler &handler)
{
    // Bytes that are not UTF-8 are read as replacement characters: the rest of the line is kept.
    QByteArray repaired;
    if (!line.isValidUtf8()) {
        repaired = QString::fromUtf8(line).toUtf8();
        line = repaired;
    }
    if (line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    line = PlainText::trimmedNewlines(line);
    if (!line.isEmpty())
        handler(line);
}
