#include "storage/detail/transcript_text.h"

#include "model/plain_text.h"
#include "model/visible_characters.h"

namespace {

constexpr qsizetype previewCharacterLimit = 800;

} // namespace

namespace TranscriptText {

QString previewForm(const QString &text)
{
    QString preview = text.trimmed();
    preview.remove(QChar(0xFFFC));
    return VisibleCharacters::prefix(preview, previewCharacterLimit);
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
    return PlainText::nonBlankTrimmed(text.mid(begin, closing - begin));
}

} // namespace TranscriptText
