#pragma once

// The update check as the QML type AppUpdateService of Corvane.App: MainWindowStart makes one for
// each window, and the window's toolbar and update offer read it.

#include "app/app_update_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

struct AppUpdateServiceForeign {
    Q_GADGET
    QML_FOREIGN(AppUpdateService)
    QML_NAMED_ELEMENT(AppUpdateService)
    QML_UNCREATABLE("Made by MainWindowStart for each window")
};
