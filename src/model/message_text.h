#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// Pure text functions shared by the runners, the run timeline and both transcript views to clean
// and compare message text. Characters are what a reader sees (extended grapheme clusters); a
// white character is one whose first scalar has the Unicode White_Space property.
namespace MessageText {

// Removes the writing directive agents put around prose: a line ":::writing{...}" opening a
// block that a ":::" line closes. Line ends are normalised to LF and the result is trimmed.
QString stripWritingDirective(const QString &text);

// The key under which two texts compare as the same words: lower-cased, every run of white space
// one blank, trimmed.
QString normalizedComparisonText(QStringView text);

// How a walk of forEachAsciiComparisonUnit ended: at the end of the text, because the sink asked to
// stop, or at a unit beyond ASCII (whose key the walk cannot tell).
enum class ComparisonWalk { Ended, Stopped, NotAscii };

// Hands the code units of normalizedComparisonText(text) to sink one at a time, without building
// the key, while sink returns true and the text is ASCII.
template <typename Sink> ComparisonWalk forEachAsciiComparisonUnit(QStringView text, Sink &&sink)
{
    bool blankPending = false;
    bool written = false;
    for (const char16_t unit : std::u16string_view(text.utf16(), size_t(text.size()))) {
        if (unit >= 0x80)
            return ComparisonWalk::NotAscii;
        if (unit == u' ' || (unit >= 0x09 && unit <= 0x0d)) {
            blankPending = written;
            continue;
        }
        if (blankPending && !sink(u' '))
            return ComparisonWalk::Stopped;
        blankPending = false;
        written = true;
        if (!sink(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit))
            return ComparisonWalk::Stopped;
    }
    return ComparisonWalk::Ended;
}

// The text without the characters at either end for which `strip` holds (quotes around a path,
// decorations around a title).
template <typename Predicate> QString trimmedWhere(const QString &text, Predicate strip)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

// The comparison key of a text: lower-cased, every white character removed.
QString lowercasedWithoutWhitespace(const QString &text);

// Whether two texts of at least 60 non-white scalars each, of similar length (ratio at least 0.9),
// share their first 48 and last 32 non-white characters (ignoring case).
bool isNearDuplicateText(const QString &a, const QString &b);

// What isNearDuplicateText compares of one text, each part read when first asked for and kept, so a
// text compared with many others is read once. Not thread-safe.
class NearDuplicateKey
{
public:
    explicit NearDuplicateKey(QString text)
        : m_text(std::move(text))
    { }
    qsizetype nonWhiteScalarCount() const;
    const QString &leading() const; // the first 48 non-white characters, lower-cased
    const QString &trailing() const; // the last 32

private:
    QString m_text;
    mutable std::optional<qsizetype> m_count;
    mutable std::optional<QString> m_leading;
    mutable std::optional<QString> m_trailing;
};
// isNearDuplicateText over the two texts' keys.
bool isNearDuplicate(const NearDuplicateKey &a, const NearDuplicateKey &b);

// Turns a text that is one block written two to four times over, separated by blank lines, into
// one copy of the block; near-duplicate halves give the fuller half. Other texts come back
// trimmed.
QString collapseRepeatedText(const QString &text);

// Whether a line of a CLI's output reports an error ("error" or "failed", any case), except a
// known harmless warning of the Codex CLI.
bool isErrorLine(const QString &line);

// The name of the file that a file-viewing command (cat, sed, head, tail) displays, the last one
// when there are several; absent when there is none.
std::optional<QString> summarizeShellCommand(const QString &command);

// The words of a command line: single-quoted text, double-quoted text (quotes dropped) or runs of
// non-white characters.
QStringList splitShellWords(const QString &command);

} // namespace MessageText
