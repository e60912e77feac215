#include "viewmodel/runs_view_model.h"

#include "viewmodel/face_values.h"
#include "viewmodel/window_state.h"

using namespace FaceValues;

RunsViewModel::RunsViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_state.runs.activeThreadIDs.addListener([this] { Q_EMIT activeThreadIDsChanged(); });
    m_state.runs.isAssistantGenerating.addListener([this] { Q_EMIT isAssistantGeneratingChanged(); });
    m_state.runs.unseenCompletedThreadIDs.addListener([this] { Q_EMIT unseenCompletedThreadIDsChanged(); });
}

QStringList RunsViewModel::activeThreadIDs() const
{
    const auto &v = m_state.runs.activeThreadIDs.get();
    return sortedTexts(v);
}

bool RunsViewModel::isAssistantGenerating() const
{
    const auto &v = m_state.runs.isAssistantGenerating.get();
    return v;
}

QStringList RunsViewModel::unseenCompletedThreadIDs() const
{
    const auto &v = m_state.runs.unseenCompletedThreadIDs.get();
    return sortedTexts(v);
}
