#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>

// White space, words and lines of plain text, one rule each for every area. Pure; any thread.
namespace PlainText {

// White space as QChar::isSpace() has it: tab, LF, VT, FF, CR, NEL and the Unicode space, line
// and paragraph separators.
bool isWhiteSpace(QChar character);

// Whether the text is empty or white space only (what QString::trimmed() removes).
bool isBlank(QStringView text);

// The text trimmed; absent when there is none or it is blank.
std::optional<QString> nonBlankTrimmed(const std::optional<QString> &text);

// The text as it is (white space at its ends kept); absent when there is none or it is blank.
std::optional<QString> nonBlank(const std::optional<QString> &text);

// Every run of white space becomes one blank; a run at either end stays as one blank (trim the
// result where the ends should go).
QString collapseWhitespace(QStringView text);

// The first `count` words (runs of characters other than white space) joined by single blanks;
// empty when the text has none.
QString leadingWords(QStringView text, qsizetype count);

// Newline characters: LF, VT, FF, CR (U+000A..U+000D), NEL (U+0085), LS (U+2028), PS (U+2029).
constexpr bool isNewline(char16_t unit)
{
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}
constexpr bool isNewline(QChar character)
{
    return isNewline(character.unicode());
}

// UTF-8 text without the newline characters (isNewline) at its ends.
QByteArrayView trimmedNewlines(QByteArrayView utf8);

// Whether a CR LF pair is one line break (as it is one character) or two (leaving an empty line
// between its halves).
enum class CrLf { OneBreak, TwoBreaks };

// The pieces between newline characters, empty pieces kept: one more piece than line breaks.
QList<QStringView> splitLines(QStringView text, CrLf crlf);

// The number of line breaks.
qsizetype lineBreakCount(QStringView text, CrLf crlf);

// Whether text.toLower() contains any of the phrases lower-cased; the phrases are ASCII, two
// characters or longer. ASCII text is searched in place, without a lower-cased copy.
bool lowerCasedContainsAny(QStringView text, std::initializer_list<QLatin1StringView> phrases);

} // namespace PlainText
