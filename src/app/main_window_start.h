#pragma once

#include "app/app_update_service.h"
#include "app/content_gate.h"
#include "viewmodel/window/app_view_model.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

// What a main window (Main.qml) is given when it is made: the view model, the window's content gate
// over it and the window's update service, whose owner this is until the window takes them. Made
// for one window, before it:
//
//     MainWindowStart start(viewModel);
//     <make Main.qml with start.initialProperties()>
//     start.handTo(window);
//
// after which the gate and the service are the window's children and go with it. What no window
// took goes with this. GUI thread.
class MainWindowStart
{
public:
    explicit MainWindowStart(AppViewModel &viewModel);
    ~MainWindowStart();
    MainWindowStart(const MainWindowStart &) = delete;
    MainWindowStart &operator=(const MainWindowStart &) = delete;

    // Main.qml's required properties.
    QVariantMap initialProperties() const;
    // The window made with initialProperties() takes the gate and the update service; null keeps
    // them here.
    void handTo(QObject *window);

private:
    AppViewModel &m_viewModel;
    std::unique_ptr<ContentGate> m_gate;
    std::unique_ptr<AppUpdateService> m_updates;
};
