#include "skills/skill_library_item.h"

using namespace Qt::StringLiterals;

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

bool isComputerUseSlug(const QString &slug)
{
    const QString normalized = slug.trimmed().toLower().replace(u'_', u'-');
    return normalized == "computer-use"_L1 || normalized == "computeruse"_L1;
}
