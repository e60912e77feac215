#pragma once

#include <QObject>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Where Qt's folder choosers open and what they show there. They open in the folder the user last
// chose a folder in (the last choice's parent, so that it and its neighbours are listed), else in
// the home folder, never in the process's working folder; the choice is remembered for the process.
// Once open, a chooser shows its path field, into which a path can be typed (Qt's own chooser
// keeps it behind Ctrl+L). GUI thread; one for the process.
class FolderDialogStart : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The folder a chooser opens in: the last choice's parent while it exists, else the home folder.
    Q_INVOKABLE static QUrl folder();
    // The user chose `chosen` (a local folder; anything else is not remembered).
    Q_INVOKABLE static void remember(const QUrl &chosen);
    // Shows the path field of the chooser open in `window` in place of its row of path parts. False
    // when no chooser with a path field is open there.
    Q_INVOKABLE static bool showPathField(QWindow *window);

    static FolderDialogStart *create(QQmlEngine *, QJSEngine *);
};
