#pragma once

#include "viewmodel/computeruse/computer_use_permission_model.h"

#include <QPointer>
#include <QQuickView>

#include <memory>

// The one computer-use permission panel of the process: a frameless floating window centred on the
// screen. Showing it again while it is open brings the same window forward with fresh content
// (statuses read anew, the hint gone); closing it forgets it, so the next show builds a new one.
// Main thread only.
class ComputerUsePermissionWindow
{
public:
    static ComputerUsePermissionWindow &shared();
    // A panel whose statuses come from `check` (the installed server's when empty).
    explicit ComputerUsePermissionWindow(ComputerUsePermissionModel::Check check = {});
    ~ComputerUsePermissionWindow();
    ComputerUsePermissionWindow(const ComputerUsePermissionWindow &) = delete;
    ComputerUsePermissionWindow &operator=(const ComputerUsePermissionWindow &) = delete;

    void show();
    // The open window, or null.
    QQuickView *window() const { return m_view; }
    ComputerUsePermissionModel *model() const { return m_model; }

private:
    void installContent();

    ComputerUsePermissionModel::Check m_check;
    QPointer<QQuickView> m_view;
    QPointer<ComputerUsePermissionModel> m_model;
};
