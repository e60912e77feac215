#include "ui/gauntlet/gauntlet_images.h"

namespace {

bool isGauntletImage(const QString &name)
{
    return name == u"GauntletOpen" || name == u"GauntletHalfClenched" || name == u"GauntletClosed";
}

} // namespace

QString GauntletImages::resourcePath(const QString &name)
{
    if (!isGauntletImage(name))
        return {};
    return QStringLiteral(":/Corvane/Ui/Gauntlet/gauntlet/%1.svg").arg(name);
}

QUrl GauntletImages::named(const QString &name)
{
    const QString path = resourcePath(name);
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + path);
}
