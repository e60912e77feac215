#include "ui/effects/image_resources.h"

using namespace Qt::StringLiterals;

QUrl ImageResources::named(const QString &name)
{
    return QUrl(u"qrc:/Corvane/Ui/Effects/icons/"_s + name + u".svg"_s);
}
