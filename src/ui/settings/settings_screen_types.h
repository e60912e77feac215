#pragma once

// The settings screen's model as the screen names it, made in C++ by the window's parts while the
// screen shows (src/viewmodel/settings/screen/).

#include "viewmodel/settings/screen/settings_screen_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct SettingsScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(SettingsScreenModel)
    QML_NAMED_ELEMENT(SettingsScreenModel)
};
