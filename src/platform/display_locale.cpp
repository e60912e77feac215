#include "platform/display_locale.h"

namespace DisplayLocale {

QLocale forSession(const QLocale &session)
{
    if (session.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return session;
}

void install()
{
    QLocale::setDefault(forSession(QLocale::system()));
}

} // namespace DisplayLocale
