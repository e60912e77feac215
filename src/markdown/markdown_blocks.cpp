#include "markdown/markdown_blocks.h"

#include "markdown/markdown_inline_scan.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace MarkdownBlocks {

namespace {

using MarkdownInlineScan::isPatternSpace;

// The position after at most three leading whitespace characters.
qsizetype afterIndent(QStringView line)
{
    qsizetype i = 0;
    while (i < 3 && i < line.size() && isPatternSpace(line[i]))
        ++i;
    return i;
}

// What "\s+(.+)" takes from `rest`: the text after the whitespace that starts it, or, when the rest
// is whitespace only, its last character (the pattern gives the text at least one). Nothing when
// the rest does not start with whitespace or is a single character.
std::optional<QStringView> textAfterSpace(QStringView rest)
{
    if (rest.isEmpty() || !isPatternSpace(rest[0]))
        return std::nullopt;
    qsizetype start = 1;
    while (start < rest.size() && isPatternSpace(rest[start]))
        ++start;
    if (start < rest.size())
        return rest.sliced(start);
    if (rest.size() >= 2)
        return rest.last(1);
    return std::nullopt;
}

// The class without the "-" and "_" at its ends.
QString trimmedClass(const QString &out)
{
    return MarkdownInlineScan::trimmedWhere(out, [](QChar c) { return c == u'-' || c == u'_'; }).toString();
}

} // namespace

std::optional<Heading> heading(QStringView line)
{
    const qsizetype marks = afterIndent(line);
    qsizetype end = marks;
    while (end < line.size() && line[end] == u'#')
        ++end;
    const int level = static_cast<int>(end - marks);
    if (level < 1 || level > 6)
        return std::nullopt;
    std::optional<QStringView> text = textAfterSpace(line.sliced(end));
    if (!text)
        return std::nullopt;
    // "(.+?)\s*$": trailing whitespace goes, unless it is all there is.
    qsizetype length = text->size();
    while (length > 1 && isPatternSpace((*text)[length - 1]))
        --length;
    return Heading{ level, text->first(length) };
}

bool isRule(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isPatternSpace(line[i]))
        ++i;
    if (i == line.size() || (line[i] != u'-' && line[i] != u'*' && line[i] != u'_'))
        return false;
    const QChar mark = line[i];
    qsizetype end = i;
    while (end < line.size() && line[end] == mark)
        ++end;
    if (end - i < 3)
        return false;
    for (; end < line.size(); ++end) {
        if (!isPatternSpace(line[end]))
            return false;
    }
    return true;
}

std::optional<QStringView> quoteText(QStringView line)
{
    const qsizetype i = afterIndent(line);
    if (i == line.size() || line[i] != u'>')
        return std::nullopt;
    const qsizetype text = i + 1 < line.size() && isPatternSpace(line[i + 1]) ? i + 2 : i + 1;
    return line.sliced(text);
}

std::optional<ListItem> listItem(QStringView line)
{
    ListItem item;
    qsizetype i = 0;
    while (i < line.size() && isPatternSpace(line[i])) {
        item.indent = line[i] == u'\t' ? (item.indent / 4 + 1) * 4 : item.indent + 1;
        ++i;
    }
    item.leading = i;
    if (i == line.size())
        return std::nullopt;
    qsizetype end = i;
    if (line[i] == u'-' || line[i] == u'*' || line[i] == u'+') {
        end = i + 1;
    } else {
        item.kind = ListKind::Ordered;
        while (end < line.size() && line[end] >= u'0' && line[end] <= u'9')
            ++end;
        if (end == i || end == line.size() || line[end] != u'.')
            return std::nullopt;
        // More digits than an int holds are read as their last nine, as no list counts that far.
        for (qsizetype d = std::max(i, end - 9); d < end; ++d)
            item.number = item.number * 10 + (line[d].unicode() - u'0');
        ++end;
    }
    const std::optional<QStringView> text = textAfterSpace(line.sliced(end));
    if (!text)
        return std::nullopt;
    item.contentIndent = item.indent + (end - i) + 1;
    item.text = *text;
    return item;
}

std::optional<QStringView> unorderedItemText(QStringView line)
{
    const std::optional<ListItem> item = listItem(line);
    if (!item || item->kind != ListKind::Unordered || item->leading > 3)
        return std::nullopt;
    return item->text;
}

std::optional<QStringView> orderedItemText(QStringView line)
{
    const std::optional<ListItem> item = listItem(line);
    if (!item || item->kind != ListKind::Ordered || item->leading > 3)
        return std::nullopt;
    return item->text;
}

QString codeLanguageClass(QStringView fenceInfo)
{
    QString out;
    out.reserve(fenceInfo.size());
    // Letters, marks and digits of every script, "-" and "_" stay; anything else is a "-"; a run of
    // "-" is one.
    const auto keepOrDash = [&out](bool kept, QStringView character) {
        if (kept && character != u"-")
            out.append(character);
        else if (!out.endsWith(u'-'))
            out.append(u'-');
    };
    if (std::ranges::all_of(fenceInfo, [](QChar c) { return c.unicode() < 0x80; })) {
        // ASCII (the usual "ts", "python"): lower-cased a unit at a time.
        for (const QChar c : fenceInfo) {
            const char16_t lower = c >= u'A' && c <= u'Z' ? c.unicode() + (u'a' - u'A') : c.unicode();
            const bool kept = (lower >= u'a' && lower <= u'z') || (lower >= u'0' && lower <= u'9') || lower == u'_'
                || lower == u'-';
            keepOrDash(kept, QStringView(&lower, 1));
        }
        return trimmedClass(out);
    }
    const QString lower = fenceInfo.toString().toLower();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        char32_t c = lower[i].unicode();
        qsizetype units = 1;
        if (lower[i].isHighSurrogate() && i + 1 < lower.size() && lower[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lower[i], lower[i + 1]);
            units = 2;
        }
        const bool kept = QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == u'_' || c == u'-';
        keepOrDash(kept, QStringView(lower).mid(i, units));
        i += units - 1;
    }
    return trimmedClass(out);
}

} // namespace MarkdownBlocks
