#include "model/message_text.h"

#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/visible_characters.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every surrogate pair is one scalar; no white space lies outside the basic plane.
bool isWhiteCharacter(QStringView character)
{
    return !character.isEmpty() && character.front().isSpace();
}

qsizetype nonWhitespaceScalarCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++count;
            ++i;
        } else if (!c.isSpace()) {
            ++count;
        }
    }
    return count;
}

QString leadingNonWhitespaceLowercased(QStringView text, qsizetype n)
{
    QString result;
    qsizetype taken = 0;
    VisibleCharacters::forEach(text, [&](QStringView character) {
        if (taken >= n)
            return false;
        if (!isWhiteCharacter(character)) {
            result += character.toString().toLower();
            ++taken;
        }
        return true;
    });
    return result;
}

QString trailingNonWhitespaceLowercased(QStringView text, qsizetype n)
{
    QStringList taken;
    VisibleCharacters::forEachBackwards(text, [&](QStringView character) {
        if (taken.size() >= n)
            return false;
        if (!isWhiteCharacter(character))
            taken.prepend(character.toString().toLower());
        return true;
    });
    return taken.join(QString());
}

QString withLineFeeds(const QString &text)
{
    QString normalized = text;
    normalized.replace("\r\n"_L1, "\n"_L1);
    return normalized;
}

struct ParagraphBreak {
    qsizetype start; // the first line feed
    qsizetype end; // just after the second
    qsizetype countBefore; // non-white scalars before the break
};

// Splits a text that is `copies` repetitions of a block into its copies, by walking its characters
// until each copy's key reaches the block's key. Empty when the text does not split that way.
QStringList splitIntoCopies(QStringView text, const QString &blockKey, qsizetype copies)
{
    const qsizetype blockKeyLength = VisibleCharacters::count(blockKey);
    QStringList result;
    qsizetype pieceStart = 0;
    QString key;
    qsizetype keyLength = 0;
    bool failed = false;
    VisibleCharacters::forEach(text, [&](QStringView character) {
        if (isWhiteCharacter(character))
            return true;
        const char16_t first = character.front().unicode();
        if (character.size() == 1 && first < 0x80) {
            key += QChar(first >= u'A' && first <= u'Z' ? first + 0x20 : first);
            ++keyLength;
        } else {
            const QString lowered = character.toString().toLower();
            key += lowered;
            keyLength += VisibleCharacters::count(lowered);
        }
        if (keyLength < blockKeyLength)
            return true;
        if (key != blockKey) {
            failed = true;
            return false;
        }
        const qsizetype pieceEnd = character.data() - text.data() + character.size();
        result.append(text.mid(pieceStart, pieceEnd - pieceStart).trimmed().toString());
        pieceStart = pieceEnd;
        key.clear();
        keyLength = 0;
        return true;
    });
    if (failed || result.size() != copies)
        return {};
    return result;
}

bool isFileViewer(const QString &tool)
{
    return tool == "cat"_L1 || tool == "sed"_L1 || tool == "head"_L1 || tool == "tail"_L1;
}

// The first `n` non-white characters of text[from...] lower-cased, read from ASCII alone: none
// when a character outside ASCII could join one of them into a longer character (then only the
// grapheme walk of leadingNonWhitespaceLowercased gives the answer). Reads about n characters.
std::optional<QString> asciiLeadingNonWhitespace(QStringView text, qsizetype from, qsizetype n)
{
    if (from > 0 && text[from - 1].unicode() >= 0x80)
        return std::nullopt; // a prepending character may hold on to the first one
    QString result;
    qsizetype i = from;
    for (; i < text.size() && result.size() < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80)
            return std::nullopt;
        if (!((u >= 0x09 && u <= 0x0D) || u == 0x20))
            result += QChar(u >= u'A' && u <= u'Z' ? u + 0x20 : u);
    }
    if (i < text.size() && text[i].unicode() >= 0x80)
        return std::nullopt; // a combining mark may belong to the last one
    return result;
}

// The same for the last `n` non-white characters before text[end].
std::optional<QString> asciiTrailingNonWhitespace(QStringView text, qsizetype end, qsizetype n)
{
    if (end < text.size() && text[end].unicode() >= 0x80)
        return std::nullopt;
    QString reversed;
    qsizetype i = end;
    for (; i > 0 && reversed.size() < n; --i) {
        const char16_t u = text[i - 1].unicode();
        if (u >= 0x80)
            return std::nullopt;
        if (!((u >= 0x09 && u <= 0x0D) || u == 0x20))
            reversed += QChar(u >= u'A' && u <= u'Z' ? u + 0x20 : u);
    }
    if (i > 0 && text[i - 1].unicode() >= 0x80)
        return std::nullopt;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

QString trimmedOf(const QString &text, QStringView characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    while (end > start && characters.contains(text[end - 1]))
        --end;
    return text.mid(start, end - start).trimmed();
}

} // namespace

namespace MessageText {

QString normalizedComparisonText(QStringView text)
{
    // The key is never longer than the text: a blank is written only in place of white space
    // skipped. Text beyond ASCII is rare: simplified() makes every run of Unicode white space one
    // blank and trims.
    QString key(text.size(), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(key.data());
    char16_t *out = begin;
    const auto write = [&out](char16_t unit) {
        *out++ = unit;
        return true;
    };
    if (forEachAsciiComparisonUnit(text, write) == ComparisonWalk::NotAscii)
        return text.toString().toLower().simplified();
    key.truncate(out - begin);
    return key;
}

QString stripWritingDirective(const QString &text)
{
    const QString normalized = withLineFeeds(text);
    if (!normalized.contains(u":::writing{"))
        return normalized.trimmed();
    static const QRegularExpression directive(
        u"^\\s*:::writing\\{[^}\\r\\n]*\\}"_s, QRegularExpression::UseUnicodePropertiesOption);
    if (const auto match = directive.match(normalized); match.hasMatch()) {
        const QStringList lines = normalized.mid(match.capturedEnd()).split(u'\n');
        const auto close
            = std::find_if(lines.begin(), lines.end(), [](const QString &line) { return line.trimmed() == ":::"_L1; });
        return QStringList(lines.begin(), close).join(u'\n').trimmed();
    }

    QStringList kept;
    bool removed = false;
    for (const QString &line : normalized.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(":::writing{"_L1) && trimmed.endsWith(u'}')) {
            removed = true;
            continue;
        }
        kept.append(line);
    }
    if (removed) {
        for (qsizetype i = kept.size() - 1; i >= 0; --i) {
            const QString trimmed = kept[i].trimmed();
            if (trimmed.isEmpty())
                continue;
            if (trimmed == ":::"_L1)
                kept.removeAt(i);
            break;
        }
    }
    return kept.join(u'\n').trimmed();
}

QString lowercasedWithoutWhitespace(const QString &text)
{
    // ASCII text is keyed unit by unit into a buffer of its length; the first unit beyond ASCII
    // sends the whole text through the character walk below.
    QString key(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(key.data());
    qsizetype written = 0;
    bool ascii = true;
    for (const char16_t u : std::u16string_view(QStringView(text).utf16(), size_t(text.size()))) {
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        if ((u >= 0x09 && u <= 0x0D) || u == 0x20)
            continue;
        out[written++] = u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u;
    }
    if (ascii) {
        key.truncate(written);
        return key;
    }
    // The characters that are not white, copied as runs between the white ones.
    key.clear();
    const QString lowered = text.toLower();
    qsizetype runStart = 0;
    qsizetype runEnd = 0;
    VisibleCharacters::forEach(lowered, [&](QStringView character) {
        const qsizetype at = character.data() - lowered.data();
        if (isWhiteCharacter(character)) {
            key.append(QStringView(lowered).sliced(runStart, runEnd - runStart));
            runStart = at + character.size();
        }
        runEnd = at + character.size();
        return true;
    });
    key.append(QStringView(lowered).sliced(runStart, runEnd - runStart));
    return key;
}

bool isNearDuplicateText(const QString &a, const QString &b)
{
    return isNearDuplicate(NearDuplicateKey(a), NearDuplicateKey(b));
}

qsizetype NearDuplicateKey::nonWhiteScalarCount() const
{
    if (!m_count)
        m_count = nonWhitespaceScalarCount(m_text);
    return *m_count;
}

const QString &NearDuplicateKey::leading() const
{
    if (!m_leading)
        m_leading = leadingNonWhitespaceLowercased(m_text, 48);
    return *m_leading;
}

const QString &NearDuplicateKey::trailing() const
{
    if (!m_trailing)
        m_trailing = trailingNonWhitespaceLowercased(m_text, 32);
    return *m_trailing;
}

bool isNearDuplicate(const NearDuplicateKey &a, const NearDuplicateKey &b)
{
    const qsizetype na = a.nonWhiteScalarCount();
    const qsizetype nb = b.nonWhiteScalarCount();
    if (na < 60 || nb < 60)
        return false;
    if (static_cast<double>(std::min(na, nb)) / static_cast<double>(std::max(na, nb)) < 0.9)
        return false;
    return a.leading() == b.leading() && a.trailing() == b.trailing();
}

QString collapseRepeatedText(const QString &text)
{
    const QString t = withLineFeeds(text).trimmed();
    if (t.isEmpty())
        return {};

    // A paragraph break is a line feed directly after another; a third in a row pairs with a fourth.
    QList<ParagraphBreak> breaks;
    qsizetype total = 0;
    bool afterLineFeed = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'\n') {
            if (afterLineFeed)
                breaks.append({ i - 1, i + 1, total });
            afterLineFeed = !afterLineFeed;
            continue;
        }
        afterLineFeed = false;
        if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            ++total;
            ++i;
        } else if (!c.isSpace()) {
            ++total;
        }
    }
    if (breaks.isEmpty())
        return t;

    // The whole text is the block before a break written two, three or four times.
    std::optional<QString> textKey;
    for (const ParagraphBreak &paragraphBreak : breaks) {
        const qsizetype blockCount = paragraphBreak.countBefore;
        if (blockCount < 12)
            continue;
        qsizetype copies = 0;
        for (const qsizetype factor : { 2, 3, 4 }) {
            if (total == factor * blockCount)
                copies = factor;
        }
        if (copies == 0)
            continue;
        const QStringView block = QStringView(t).left(paragraphBreak.start);
        const QString blockKey = lowercasedWithoutWhitespace(block.toString());
        if (!textKey)
            textKey = lowercasedWithoutWhitespace(t);
        if (*textKey != blockKey.repeated(copies))
            continue;
        const QStringList pieces = splitIntoCopies(t, blockKey, copies);
        if (pieces.isEmpty())
            return block.toString().trimmed();
        // The copy with the most line breaks, the earliest on a tie.
        return *std::max_element(pieces.begin(), pieces.end(), [](const QString &a, const QString &b) {
            return PlainText::lineBreakCount(a, PlainText::CrLf::OneBreak)
                < PlainText::lineBreakCount(b, PlainText::CrLf::OneBreak);
        });
    }

    // Two halves around a break that are near-duplicates of each other. The halves' non-white
    // scalar counts are the break's, so isNearDuplicateText's length test is made here; and where
    // the characters around the break are ASCII their first and last characters are compared from
    // the few that matter, so a long text is not read again for every break.
    const std::optional<QString> textStart = asciiLeadingNonWhitespace(t, 0, 48);
    const std::optional<QString> textEnd = asciiTrailingNonWhitespace(t, t.size(), 32);
    for (const ParagraphBreak &paragraphBreak : breaks) {
        const qsizetype before = paragraphBreak.countBefore;
        const qsizetype after = total - before;
        if (before < 60 || after < 60)
            continue;
        if (static_cast<double>(std::min(before, after)) / static_cast<double>(std::max(before, after)) < 0.9)
            continue;
        if (textStart) {
            const std::optional<QString> secondStart = asciiLeadingNonWhitespace(t, paragraphBreak.end, 48);
            if (secondStart && *secondStart != *textStart)
                continue;
        }
        if (textEnd) {
            const std::optional<QString> firstEnd = asciiTrailingNonWhitespace(t, paragraphBreak.start, 32);
            if (firstEnd && *firstEnd != *textEnd)
                continue;
        }
        const QString first = t.left(paragraphBreak.start).trimmed();
        const QString second = t.mid(paragraphBreak.end).trimmed();
        if (!isNearDuplicateText(first, second))
            continue;
        const qsizetype firstBreaks = PlainText::lineBreakCount(first, PlainText::CrLf::OneBreak);
        const qsizetype secondBreaks = PlainText::lineBreakCount(second, PlainText::CrLf::OneBreak);
        if (firstBreaks != secondBreaks)
            return firstBreaks > secondBreaks ? first : second;
        return VisibleCharacters::count(second) > VisibleCharacters::count(first) ? second : first;
    }
    return t;
}

bool isErrorLine(const QString &line)
{
    const QString lowered = line.toLower();
    if (lowered.contains("codex_core::util"_L1)
        && lowered.contains("custom tool call output is missing for call id:"_L1))
        return false;
    return lowered.contains("error"_L1) || lowered.contains("failed"_L1);
}

QStringList splitShellWords(const QString &command)
{
    // A scan equal to matching '([^']*)'|"([^"]*)"|(\S+) from left to right: a quote opens a quoted
    // word only when it is closed later; otherwise it starts a run of non-white characters.
    QStringList words;
    const qsizetype size = command.size();
    for (qsizetype at = 0; at < size;) {
        const QChar c = command.at(at);
        if (c.isSpace()) {
            ++at;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            if (const qsizetype close = command.indexOf(c, at + 1); close >= 0) {
                words.append(command.sliced(at + 1, close - at - 1));
                at = close + 1;
                continue;
            }
        }
        qsizetype end = at + 1;
        while (end < size && !command.at(end).isSpace())
            ++end;
        words.append(command.sliced(at, end - at));
        at = end;
    }
    return words;
}

std::optional<QString> summarizeShellCommand(const QString &command)
{
    // Words that hold a whole viewing command (a shell's quoted script) are opened up.
    QStringList words;
    for (const QString &word : splitShellWords(command)) {
        const QString lowered = word.toLower();
        const bool hasWhite = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); });
        if (hasWhite
            && (lowered.contains("cat "_L1) || lowered.contains("sed "_L1) || lowered.contains("head "_L1)
                || lowered.contains("tail "_L1)))
            words.append(splitShellWords(word));
        else
            words.append(word);
    }

    static const QRegularExpression sedAddress(
        u"^\\d+(?:,\\d+)?[a-zA-Z]$"_s, QRegularExpression::UseUnicodePropertiesOption);
    std::optional<QString> found;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString tool = PathText::lastPathComponent(words[i]).toLower();
        if (!isFileViewer(tool))
            continue;
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            const QString &word = words[j];
            if (word == "&&"_L1 || word == "||"_L1 || word == "|"_L1 || word == ";"_L1)
                break;
            const QString argument = trimmedOf(word, u"\"';");
            if (argument.isEmpty() || argument.startsWith(u'-') || argument.startsWith(u'>')
                || argument.startsWith(u'<') || argument == "/dev/null"_L1)
                continue;
            if (tool == "sed"_L1 && sedAddress.match(argument).hasMatch())
                continue;
            if (argument.contains(u'/') || !PathText::pathExtension(argument).isEmpty()) {
                if (QString name = PathText::lastPathComponent(argument); !name.isEmpty())
                    found = std::move(name);
            }
        }
    }
    return found;
}

} // namespace MessageText
