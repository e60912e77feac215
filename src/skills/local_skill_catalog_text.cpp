// The catalog's readers of SKILL.md texts and metadata paths.
#include "skills/detail/skill_text_lines.h"
#include "skills/local_skill_catalog.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace LocalSkillCatalog {

namespace {

bool isFrontMatterEnd(const QString &trimmedLine)
{
    return trimmedLine == "---"_L1 || trimmedLine == "..."_L1;
}

QString withoutSurroundingQuotes(const QString &value)
{
    const auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isQuote(value[begin]))
        ++begin;
    while (end > begin && isQuote(value[end - 1]))
        --end;
    return value.sliced(begin, end - begin);
}

// Upper-cases the first letter of each white-space separated word, lower-cases the others.
QString capitalized(const QString &word)
{
    QString result;
    result.reserve(word.size());
    bool atWordStart = true;
    for (const QChar c : word) {
        result += atWordStart ? c.toUpper() : c.toLower();
        atWordStart = c.isSpace();
    }
    return result;
}

} // namespace

std::optional<QString> frontMatterValue(const QString &key, const QString &markdown)
{
    const QStringList lines = SkillTextLines::atLineFeeds(markdown);
    if (lines.isEmpty() || lines.first().trimmed() != "---"_L1)
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (isFrontMatterEnd(line))
            return std::nullopt;
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0 || line.first(colon).trimmed() != key)
            continue;
        const QString value = withoutSurroundingQuotes(line.sliced(colon + 1).trimmed());
        return value.isEmpty() ? std::nullopt : std::optional(value);
    }
    return std::nullopt;
}

QString markdownBody(const QString &markdown)
{
    const QStringList lines = SkillTextLines::atLineFeeds(markdown);
    if (lines.isEmpty() || lines.first().trimmed() != "---"_L1)
        return markdown;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (isFrontMatterEnd(lines[i].trimmed()))
            return lines.sliced(i + 1).join(u'\n');
    }
    return markdown;
}

std::optional<QString> firstHeading(const QString &markdown)
{
    for (const QString &rawLine : SkillTextLines::atLineBreaks(markdownBody(markdown))) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(u'#'))
            continue;
        qsizetype start = 0;
        while (start < line.size() && (line[start] == u'#' || line[start].isSpace()))
            ++start;
        const QString heading = line.sliced(start).trimmed();
        if (!heading.isEmpty())
            return heading;
    }
    return std::nullopt;
}

std::optional<QString> summaryLine(const QString &markdown)
{
    for (const QString &rawLine : SkillTextLines::atLineBreaks(markdownBody(markdown))) {
        const QString line = rawLine.trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#') && !line.startsWith("```"_L1))
            return line;
    }
    return std::nullopt;
}

std::optional<QUrl> resolveAssetURL(const std::optional<QString> &path, const QString &folder)
{
    if (!path)
        return std::nullopt;
    if (path->startsWith("http://"_L1) || path->startsWith("https://"_L1)) {
        const QUrl url(*path, QUrl::StrictMode);
        return url.isValid() ? std::optional(url) : std::nullopt;
    }
    QString relative = path->trimmed();
    if (relative.startsWith("./"_L1))
        relative.remove(0, 2);
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    if (relative.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(folder + u'/' + relative);
}

QString humanizedName(const QString &name)
{
    static const QRegularExpression separators(u"[-_/]"_s);
    QStringList parts = name.split(separators, Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.toLower() == "ios"_L1 ? u"iOS"_s : capitalized(part);
    return parts.join(u' ');
}

} // namespace LocalSkillCatalog
