#pragma once

#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// The application is always dark: the palette the standard controls draw with.
namespace AppPalette {

QPalette dark();

// Qt's own dialogs (the folder and file choosers) draw in the Fusion style: it reads every colour
// it draws from the palette, where the Basic style paints parts of them white whatever the palette
// says. The application's own controls import the Basic style by name. Called before the first
// QML engine starts.
void useStyleOfQtsDialogs();

// Sets `palette` on the window's own palette, group by group and role by role: the controls and
// dialogs shown in a window take their colours from the window, not from the application.
void applyTo(QQuickWindow *window, const QPalette &palette);

} // namespace AppPalette

// Lets a window's QML give the window the application's palette before anything opens in it.
class WindowPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void makeDark(QQuickWindow *window);
};
