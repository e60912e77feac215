#include "ui/modelpicker/model_picker_views.h"

#include "model/claude_effort.h"
#include "ui/modelpicker/detent_wheel_geometry.h"

#include <QtQml/QQmlExtensionPlugin>

// The selector's popover shows Gauntlet mode's launch control and showcase; the views name the
// composer's model selection and its wheel picker.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_GauntletPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)

double ModelPickerViews::spring(double response, double dampingFraction) const
{
    return DetentWheelGeometry::springParameters(response, dampingFraction).spring;
}

double ModelPickerViews::damping(double response, double dampingFraction) const
{
    return DetentWheelGeometry::springParameters(response, dampingFraction).damping;
}

bool ModelPickerViews::canSaveCredentials(const QString &tokenID, const QString &tokenSecret) const
{
    return !tokenID.trimmed().isEmpty() && !tokenSecret.trimmed().isEmpty();
}

QList<QColor> ModelPickerViews::tintColors(bool purple) const
{
    QList<QColor> colors;
    for (const GradientStop &stop : gradientStops(purple ? ReasoningEnergyTint::Purple : ReasoningEnergyTint::Blue))
        colors.append(QColor::fromRgbF(static_cast<float>(stop.color.red), static_cast<float>(stop.color.green),
            static_cast<float>(stop.color.blue), static_cast<float>(stop.color.alpha)));
    return colors;
}
