#include "model/plain_text.h"

namespace PlainText {

namespace {

// The length of the line break at `index` (0 when there is none there).
qsizetype lineBreakLength(QStringView text, qsizetype index, CrLf crlf)
{
    if (!isNewline(text[index]))
        return 0;
    if (crlf == CrLf::OneBreak && text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
        return 2;
    return 1;
}

} // namespace

bool isWhiteSpace(QChar character)
{
    return character.isSpace();
}

QString collapseWhitespace(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool inSpace = false;
    for (const QChar character : text) {
        if (isWhiteSpace(character)) {
            if (!inSpace)
                result.append(u' ');
            inSpace = true;
        } else {
            result.append(character);
            inSpace = false;
        }
    }
    return result;
}

QString leadingWords(QStringView text, qsizetype count)
{
    QString result;
    qsizetype taken = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size() && taken < count; ++i) {
        const bool boundary = i == text.size() || isWhiteSpace(text[i]);
        if (boundary && start >= 0) {
            if (taken++ > 0)
                result.append(u' ');
            result.append(text.sliced(start, i - start));
            start = -1;
        } else if (!boundary && start < 0) {
            start = i;
        }
    }
    return result;
}

QList<QStringView> splitLines(QStringView text, CrLf crlf)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = lineBreakLength(text, i, crlf);
        if (length == 0)
            continue;
        lines.append(text.sliced(start, i - start));
        i += length - 1;
        start = i + 1;
    }
    lines.append(text.sliced(start));
    return lines;
}

qsizetype lineBreakCount(QStringView text, CrLf crlf)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const qsizetype length = lineBreakLength(text, i, crlf)) {
            ++count;
            i += length - 1;
        }
    }
    return count;
}

} // namespace PlainText
