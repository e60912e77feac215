#pragma once

#include <QObject>
#include <QPalette>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// The application is always dark: the palette the standard controls draw with.
namespace AppPalette {

QPalette dark();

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
