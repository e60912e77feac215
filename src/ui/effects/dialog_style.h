#pragma once

#include <QQuickStyle>

// Qt's own dialogs (the folder and file choosers) draw in the Fusion style: it reads every colour it
// draws from the palette of the window they open in, where the Basic style paints parts of them
// white whatever the palette says. The application's own controls import the Basic style by name.
namespace DialogStyle {

// Before the first QML engine imports the controls.
inline void install()
{
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
}

} // namespace DialogStyle
