#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

// A process-wide object just made, moved to the application's (GUI) thread when there is an
// application, whichever thread made it: its signals then come on the GUI thread.
template <typename Object> Object *onApplicationThread(Object *made)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        made->moveToThread(application->thread());
    return made;
}
