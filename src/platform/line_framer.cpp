#include "platform/line_framer.h"

#include "model/plain_text.h"

#include <QStringDecoder>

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
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(line);
    if (decoder.hasError())
        return;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && PlainText::isNewline(text.at(begin)))
        ++begin;
    while (end > begin && PlainText::isNewline(text.at(end - 1)))
        --end;
    if (begin == end)
        return;
    if (begin > 0 || end < text.size())
        text = text.sliced(begin, end - begin);
    handler(text);
}
