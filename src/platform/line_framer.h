#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Splits a byte stream into text lines at line feeds, handed out as views of their UTF-8 bytes
// (valid only during the call). Bytes that are not UTF-8 become replacement characters; a byte
// order mark that starts a line is left out, and newline characters (CR, LF, VT, FF, NEL, LS, PS)
// are trimmed at both ends, blanks and tabs are kept; an empty line is not delivered. The bytes after the last
// line feed are delivered as one more line by finish().
class LineFramer
{
public:
    using LineHandler = std::function<void(QByteArrayView line)>;

    void feed(QByteArrayView bytes, const LineHandler &handler);
    void finish(const LineHandler &handler);

private:
    static void deliver(QByteArrayView line, const LineHandler &handler);

    QByteArray m_buffer;
};
