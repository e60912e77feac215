#include "viewmodel/sidebar_view_model.h"

#include "viewmodel/face_values.h"
#include "viewmodel/window_state.h"

using namespace FaceValues;

SidebarViewModel::SidebarViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_state.sidebar.activeFolderProjectPath.addListener([this] { Q_EMIT activeFolderProjectPathChanged(); });
    m_state.sidebar.showArchivedThreads.addListener([this] { Q_EMIT showArchivedThreadsChanged(); });
}

QString SidebarViewModel::activeFolderProjectPath() const
{
    const auto &v = m_state.sidebar.activeFolderProjectPath.get();
    return v.value_or(QString());
}

void SidebarViewModel::setActiveFolderProjectPath(const QString &value)
{
    m_state.sidebar.activeFolderProjectPath.set(optionalText(value));
}

bool SidebarViewModel::showArchivedThreads() const
{
    const auto &v = m_state.sidebar.showArchivedThreads.get();
    return v;
}

void SidebarViewModel::setShowArchivedThreads(bool value)
{
    m_state.sidebar.showArchivedThreads.set(value);
}
