#pragma once

#include "app/main_window_start.h"
#include "qml_test_loader.h"

#include <QUrl>

#include <memory>

// A main window (Main.qml) over the view model, made as the application's start makes it: with its
// content gate and update service, which become its children. Null, with a test failure, when it
// cannot be made.
inline std::unique_ptr<QObject> createMainWindow(QmlTestLoader &loader, AppViewModel &viewModel)
{
    MainWindowStart start(viewModel);
    auto window = loader.create(QUrl(QStringLiteral("qrc:/Corvane/App/Main.qml")), start.initialProperties());
    start.handTo(window.get());
    return window;
}
