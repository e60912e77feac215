#include "skills/skill_interface_metadata.h"

#include "skills/detail/skill_text_lines.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QString trimSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QString withoutQuotes(const QString &value)
{
    for (const QChar quote : { u'"', u'\'' }) {
        if (value.startsWith(quote) && value.endsWith(quote))
            return value.size() >= 2 ? value.sliced(1, value.size() - 2) : QString();
    }
    return value;
}

} // namespace

SkillInterfaceMetadata SkillInterfaceMetadata::parse(const QString &yaml)
{
    QHash<QString, QString> values;
    bool inBlock = false;
    for (const QString &line : SkillTextLines::atLineFeeds(yaml)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (!inBlock) {
            inBlock = trimmed == "interface:"_L1;
            continue;
        }
        if (!line.startsWith(u' ') && !line.startsWith(u'\t'))
            break;
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = trimSpacesAndTabs(QStringView(line).first(colon));
        const QString value = withoutQuotes(trimSpacesAndTabs(QStringView(line).sliced(colon + 1)));
        if (!key.isEmpty() && !value.isEmpty())
            values.insert(key, value);
    }
    const auto field = [&values](QLatin1StringView key) -> std::optional<QString> {
        const auto found = values.constFind(key);
        return found == values.cend() ? std::nullopt : std::optional(*found);
    };
    return { field("display_name"_L1), field("short_description"_L1), field("icon_small"_L1), field("icon_large"_L1) };
}
