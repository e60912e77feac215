#include "skills/skill_icons.h"

#include "platform/user_defaults.h"
#include "skills/skill_library_item.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace SkillIcons {

QString fallbackSymbolName(const QString &slug)
{
    if (slug.contains("computer"_L1))
        return u"desktopcomputer"_s;
    if (slug.contains("github"_L1) || slug.startsWith("gh-"_L1))
        return u"chevron.left.slash.chevron.right"_s;
    if (slug.contains("figma"_L1))
        return u"paintpalette"_s;
    if (slug.contains("cloudflare"_L1))
        return u"cloud"_s;
    if (slug.contains("image"_L1))
        return u"photo"_s;
    return u"sparkles"_s;
}

std::optional<QUrl> localSkillIconURL(const QString &slug)
{
    if (!isComputerUseSlug(slug))
        return std::nullopt;
    const auto stored = UserDefaults::value(computerUseIconPathKey);
    const QString path = stored ? stored->toString() : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

} // namespace SkillIcons
