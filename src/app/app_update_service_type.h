#pragma once

// The update check as the QML type AppUpdateService of Corvane.App: the window makes one and its
// update offer reads it.

#include "app/app_update_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

struct AppUpdateServiceForeign {
    Q_GADGET
    QML_FOREIGN(AppUpdateService)
    QML_NAMED_ELEMENT(AppUpdateService)
};
