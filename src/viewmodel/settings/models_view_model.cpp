#include "viewmodel/settings/models_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/window/window_state.h"

using namespace FaceValues;

ModelsViewModel::ModelsViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_state.preferences.availableModels.addListener([this] { Q_EMIT availableModelsChanged(); });
    m_state.preferences.selectedModelID.addListener([this] { Q_EMIT selectedModelIDChanged(); });
    m_state.preferences.selectedEffort.addListener([this] { Q_EMIT selectedEffortChanged(); });
    m_state.preferences.isKimiReasoningEnabled.addListener([this] { Q_EMIT isKimiReasoningEnabledChanged(); });
    m_state.preferences.isKimiModalReasoningEnabled.addListener(
        [this] { Q_EMIT isKimiModalReasoningEnabledChanged(); });
}

QVariantList ModelsViewModel::availableModels() const
{
    const auto &v = m_state.preferences.availableModels.get();
    return modelEntries(v);
}

QString ModelsViewModel::selectedModelID() const
{
    const auto &v = m_state.preferences.selectedModelID.get();
    return v;
}

void ModelsViewModel::setSelectedModelID(const QString &value)
{
    m_state.preferences.selectedModelID.set(value);
}

QString ModelsViewModel::selectedEffort() const
{
    const auto &v = m_state.preferences.selectedEffort.get();
    return rawValue(v);
}

void ModelsViewModel::setSelectedEffort(const QString &value)
{
    if (const auto parsed = fromRawValue<ClaudeEffort>(value))
        m_state.preferences.selectedEffort.set(*parsed);
}

bool ModelsViewModel::isKimiReasoningEnabled() const
{
    const auto &v = m_state.preferences.isKimiReasoningEnabled.get();
    return v;
}

void ModelsViewModel::setIsKimiReasoningEnabled(bool value)
{
    m_state.preferences.isKimiReasoningEnabled.set(value);
}

bool ModelsViewModel::isKimiModalReasoningEnabled() const
{
    const auto &v = m_state.preferences.isKimiModalReasoningEnabled.get();
    return v;
}

void ModelsViewModel::setIsKimiModalReasoningEnabled(bool value)
{
    m_state.preferences.isKimiModalReasoningEnabled.set(value);
}
