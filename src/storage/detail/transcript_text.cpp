#include "storage/detail/transcript_text.h"

#include "model/message_text.h"

#include <QTextBoundaryFinder>

namespace {

bool isRegexSpace(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\f':
    case u'\r':
    case u' ':
        return true;
    default:
        break;
    }
    if (c.unicode() < 0x80)
        return false;
    const auto category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// ASCII without carriage returns: one character per code unit ("\r\n" is one character).
bool isSimpleText(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'\r')
            return false;
    }
    return true;
}

constexpr qsizetype previewCharacterLimit = 800;

} // namespace

namespace TranscriptText {

QString collapseWhitespace(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool inSpace = false;
    for (const QChar c : text) {
        if (isRegexSpace(c)) {
            if (!inSpace)
                result.append(u' ');
            inSpace = true;
        } else {
            result.append(c);
            inSpace = false;
        }
    }
    return result;
}

QString leftCharacters(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (text.size() <= count)
        return text;
    if (isSimpleText(QStringView(text).first(count + 1)))
        return text.left(count);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++characters == count)
            return text.left(finder.position());
    }
    return text;
}

QString previewForm(const QString &text)
{
    QString preview = text.trimmed();
    preview.remove(QChar(0xFFFC));
    return leftCharacters(preview, previewCharacterLimit);
}

std::optional<QString> trimmedTextBetween(const QString &text, QStringView open, QStringView close)
{
    const qsizetype opening = text.indexOf(open);
    if (opening < 0)
        return std::nullopt;
    const qsizetype begin = opening + open.size();
    const qsizetype closing = text.indexOf(close, begin);
    if (closing < 0)
        return std::nullopt;
    return MessageText::nonBlankTrimmed(text.mid(begin, closing - begin));
}

} // namespace TranscriptText
