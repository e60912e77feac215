#include "viewmodel/git/git_view_client.h"

void GitViewClient::setController(GitPanelViewModel *controller)
{
    if (m_controller == controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    attach(controller);
    Q_EMIT controllerChanged();
}
