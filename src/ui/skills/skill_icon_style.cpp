#include "ui/skills/skill_icon_style.h"

#include "ui/skills/skill_icon_image_provider.h"
#include "ui/skills/skill_icon_metrics.h"

#include <QQmlEngine>
#include <QSet>

using namespace Qt::StringLiterals;

SkillIconStyle *SkillIconStyle::create(QQmlEngine *engine, QJSEngine *)
{
    if (!engine->imageProvider(SkillIconImageProvider::providerName))
        engine->addImageProvider(SkillIconImageProvider::providerName, new SkillIconImageProvider);
    return new SkillIconStyle;
}

QUrl SkillIconStyle::pictureSource(const QUrl &url)
{
    return SkillIconImageProvider::source(url);
}

double SkillIconStyle::cornerRadius(double size, double scale) const
{
    return SkillIconMetrics::make(size, scale).cornerRadius;
}

double SkillIconStyle::symbolSize(double size, double scale) const
{
    return SkillIconMetrics::make(size, scale).symbolSize;
}

double SkillIconStyle::inset(double size, double scale) const
{
    return SkillIconMetrics::make(size, scale).inset;
}

double SkillIconStyle::pictureSide(double size, double scale) const
{
    return SkillIconMetrics::make(size, scale).pictureSide;
}

int SkillIconStyle::thumbnailPixels(double size, double scale) const
{
    return SkillIconMetrics::make(size, scale).thumbnailPixels;
}

QUrl SkillIconStyle::symbolSource(const QString &name)
{
    static const QSet<QString> drawn{ u"desktopcomputer"_s, u"chevron.left.slash.chevron.right"_s, u"paintpalette"_s,
        u"cloud"_s, u"photo"_s, u"sparkles"_s, u"magnifyingglass"_s, u"plus"_s, u"arrow.up.forward.square"_s };
    const QString file = drawn.contains(name) ? QString(name).replace(u'.', u'_') : u"sparkles"_s;
    return QUrl(u"qrc:/Corvane/Ui/Skills/symbols/"_s + file + u".svg"_s);
}
