#include "model/plain_text.h"

#include <algorithm>
#include <array>
#include <bit>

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

bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isWhiteSpace);
}

std::optional<QString> nonBlankTrimmed(const std::optional<QString> &text)
{
    if (!text || isBlank(*text))
        return std::nullopt;
    return text->trimmed();
}

std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text || isBlank(*text))
        return std::nullopt;
    return text;
}

QString collapseWhitespace(QStringView text)
{
    // Never longer than the text.
    QString result(text.size(), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(result.data());
    char16_t *out = begin;
    bool inSpace = false;
    for (const QChar character : text) {
        if (isWhiteSpace(character)) {
            if (!inSpace)
                *out++ = u' ';
            inSpace = true;
        } else {
            *out++ = character.unicode();
            inSpace = false;
        }
    }
    result.truncate(out - begin);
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

QByteArrayView trimmedNewlines(QByteArrayView utf8)
{
    const auto byte = [&utf8](qsizetype i) { return static_cast<unsigned char>(utf8[i]); };
    // The length of the newline character that starts at `i`, or ends just before `end`; 0 for none.
    // NEL is C2 85, LS and PS are E2 80 A8 and E2 80 A9.
    const auto leading = [&](qsizetype i, qsizetype end) -> qsizetype {
        if (byte(i) >= 0x0A && byte(i) <= 0x0D)
            return 1;
        if (byte(i) == 0xC2 && end - i >= 2 && byte(i + 1) == 0x85)
            return 2;
        if (byte(i) == 0xE2 && end - i >= 3 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9))
            return 3;
        return 0;
    };
    const auto trailing = [&](qsizetype begin, qsizetype end) -> qsizetype {
        if (byte(end - 1) >= 0x0A && byte(end - 1) <= 0x0D)
            return 1;
        if (end - begin >= 2 && byte(end - 2) == 0xC2 && byte(end - 1) == 0x85)
            return 2;
        if (end - begin >= 3 && byte(end - 3) == 0xE2 && byte(end - 2) == 0x80
            && (byte(end - 1) == 0xA8 || byte(end - 1) == 0xA9))
            return 3;
        return 0;
    };
    qsizetype begin = 0;
    qsizetype end = utf8.size();
    while (begin < end) {
        const qsizetype length = leading(begin, end);
        if (length == 0)
            break;
        begin += length;
    }
    while (end > begin) {
        const qsizetype length = trailing(begin, end);
        if (length == 0)
            break;
        end -= length;
    }
    return utf8.sliced(begin, end - begin);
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

bool lowerCasedContainsAny(QStringView text, std::initializer_list<QLatin1StringView> phrases)
{
    const auto lower = [](char16_t unit) { return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit; };
    // A phrase is tried only where the text's next two units, lower-cased, hash as its first two do:
    // a table from that hash to the phrases.
    const auto pairHash = [&](char16_t first, char16_t second) { return (lower(first) * 31u + lower(second)) & 0xffu; };
    std::array<quint32, 256> startingWith{};
    qsizetype index = 0;
    for (const QLatin1StringView phrase : phrases) {
        Q_ASSERT(index < 32 && phrase.size() >= 2);
        startingWith[pairHash(uchar(phrase[0].toLatin1()), uchar(phrase[1].toLatin1()))] |= quint32(1) << index++;
    }
    const char16_t *const units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        if (units[at] >= 0x80) {
            // Unicode lower-casing turns some other characters into ASCII letters (the Kelvin sign
            // into "k"); the ASCII text before this point held no phrase.
            const QString lowered = text.toString().toLower();
            return std::ranges::any_of(
                phrases, [&](QLatin1StringView phrase) { return lowered.contains(QString(phrase).toLower()); });
        }
        if (at + 1 == size)
            break;
        for (quint32 candidates = startingWith[pairHash(units[at], units[at + 1])]; candidates != 0;
             candidates &= candidates - 1) {
            const QLatin1StringView phrase = phrases.begin()[std::countr_zero(candidates)];
            if (phrase.size() > size - at)
                continue;
            qsizetype matched = 0;
            while (matched < phrase.size() && lower(units[at + matched]) == lower(uchar(phrase[matched].toLatin1())))
                ++matched;
            if (matched == phrase.size())
                return true;
        }
    }
    return false;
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
