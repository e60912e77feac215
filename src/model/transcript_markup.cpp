#include "model/transcript_markup.h"

#include "model/plain_text.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace TranscriptMarkup {

bool isClaudeLocalCommandMarkup(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Opening and closing tags.
    static constexpr std::array<std::pair<QLatin1StringView, QLatin1StringView>, 3> tags{ {
        { "<local-command-stdout>"_L1, "</local-command-stdout>"_L1 },
        { "<local-command-stderr>"_L1, "</local-command-stderr>"_L1 },
        { "<local-command-caveat>"_L1, "</local-command-caveat>"_L1 },
    } };
    for (const auto &[open, close] : tags) {
        if (trimmed.startsWith(open) && trimmed.endsWith(close) && trimmed.indexOf(close) >= open.size())
            return true;
    }
    // Without any of the three elements nothing would be removed below, and the text is not blank.
    // They share their first letters: one search over a long message instead of three.
    if (!trimmed.contains("<command-"_L1))
        return false;
    static const QRegularExpression commandElement(u"<(command-name|command-message|command-args)>[\\s\\S]*?</\\1>"_s);
    QString rest = trimmed;
    rest.replace(commandElement, u" "_s);
    return PlainText::collapseWhitespace(rest).trimmed().isEmpty();
}

QString cleanCodexUserMessageText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'#'))
        return text;
    const QString lowered = trimmed.toLower();
    if (!lowered.contains("files mentioned by the user:"_L1) && !lowered.contains("context from my ide setup:"_L1)
        && !lowered.contains("distinguish instructions in attached documents"_L1))
        return text;
    static const QRegularExpression requestHeading(
        u"(?im)^#{1,6}\\s+My request(?:\\s+for\\s+Codex)?:\\s*$"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression imageElement(u"<image\\b[^>]*>[\\s\\S]*?</image>"_s);
    const QRegularExpressionMatch heading = requestHeading.match(trimmed);
    if (!heading.hasMatch())
        return text;
    QString request = trimmed.mid(heading.capturedEnd());
    request.remove(imageElement);
    request = request.trimmed();
    return request.isEmpty() ? text : request;
}

} // namespace TranscriptMarkup
