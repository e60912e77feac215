#include "model/skill_library_item.h"

#include <QCollator>
#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {

template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

} // namespace

QString displayLabel(SkillSource source)
{
    switch (source) {
    case SkillSource::Personal:
        return u"Personal"_s;
    case SkillSource::System:
        return u"System"_s;
    case SkillSource::Curated:
        return u"OpenAI Curated"_s;
    case SkillSource::Anthropic:
        return u"Anthropic"_s;
    case SkillSource::LocalBridge:
        return u"Local Bridge"_s;
    }
    return {};
}

int compareSkillNames(const QString &first, const QString &second)
{
    thread_local const QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(first, second);
}

bool SkillLibraryItem::catalogOrder(const SkillLibraryItem &first, const SkillLibraryItem &second)
{
    if (first.displayName.compare(second.displayName, Qt::CaseInsensitive) != 0)
        return compareSkillNames(first.displayName, second.displayName) < 0;
    return compareSkillNames(displayLabel(first.source), displayLabel(second.source)) < 0;
}

size_t qHash(const SkillLibraryItem &item, size_t seed)
{
    seed = qHashMulti(seed, item.id, item.slug, item.displayName, item.summary, rawValue(item.source));
    for (const auto *url : { &item.iconURL, &item.sourceURL })
        seed = hashOptional(*url, seed);
    for (const auto *text :
        { &item.markdownPath, &item.directoryPath, &item.remoteRepository, &item.remotePath, &item.remoteRef })
        seed = hashOptional(*text, seed);
    return seed;
}

bool isComputerUseSlug(const QString &slug)
{
    const QString normalized = slug.trimmed().toLower().replace(u'_', u'-');
    return normalized == "computer-use"_L1 || normalized == "computeruse"_L1;
}
