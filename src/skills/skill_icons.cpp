#include "skills/skill_icons.h"

#include "model/skill_library_item.h"
#include "platform/preferences.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace SkillIcons {

namespace {

// A regular file (after links) small enough to be read as a picture.
bool isPictureFile(const QFileInfo &file)
{
    return file.isFile() && file.size() <= maxIconFileBytes;
}

} // namespace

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
    const QString path = Preferences::instance().value(Preferences::computerUseIconPath);
    if (path.isEmpty() || !isPictureFile(QFileInfo(path)))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

std::optional<QUrl> installedSkillIconURL(const std::optional<QUrl> &declared, const QString &skillFolder)
{
    if (!declared || !declared->isLocalFile())
        return std::nullopt;
    const QFileInfo file(declared->toLocalFile());
    const QString target = file.canonicalFilePath();
    const QString folder = QFileInfo(skillFolder).canonicalFilePath();
    if (target.isEmpty() || folder.isEmpty() || !target.startsWith(folder + u'/'))
        return std::nullopt;
    if (!isPictureFile(QFileInfo(target)))
        return std::nullopt;
    return declared;
}

} // namespace SkillIcons
