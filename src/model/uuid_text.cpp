#include "model/uuid_text.h"

namespace UuidText {

QString text(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString random()
{
    return text(QUuid::createUuid());
}

} // namespace UuidText
