#include "ui/composer/composer_controls.h"

#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// The composer shows the model selector of the model picker module.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ModelPickerPlugin)
// The plus panel draws the usage rings.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_UsagePlugin)

double ComposerControls::progressFraction(int completed, int total)
{
    if (total <= 0)
        return 0;
    return std::clamp(double(completed) / double(total), 0.0, 1.0);
}
