#pragma once

#include <QObject>
#include <QPalette>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// The application is always dark: the palette the standard controls draw with.
namespace AppPalette {

QPalette dark();

// Sets `palette` on the palette of a control, popup or window, group by group and role by role: what
// is shown in it takes its colours from there, not from the application.
void applyTo(QObject *holder, const QPalette &palette);

// Qt's own dialogs opened in the window (the folder and file choosers) draw with the dark palette.
void darkenQtDialogs(QQuickWindow *window);

// Every standard control of the window (a field, a button, a menu, a tool tip, a dialog) draws with
// the dark palette: the style's own palette is light whatever the application's says.
void darkenWindow(QQuickWindow *window);

} // namespace AppPalette

// Lets a window's QML have its controls and Qt's dialogs drawn dark before anything opens in it.
class WindowPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void darkenQtDialogs(QQuickWindow *window);
    Q_INVOKABLE static void darkenWindow(QQuickWindow *window);
};
