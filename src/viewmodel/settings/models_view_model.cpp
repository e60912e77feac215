#include "viewmodel/settings/models_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/settings/settings.h"

using namespace FaceValues;

ModelsViewModel::ModelsViewModel(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(settings.state())
{
    m_state.availableModels.addListener([this] { Q_EMIT availableModelsChanged(); });
    m_state.selectedModelID.addListener([this] { Q_EMIT selectedModelIDChanged(); });
    m_state.selectedEffort.addListener([this] { Q_EMIT selectedEffortChanged(); });
    m_state.isKimiReasoningEnabled.addListener([this] { Q_EMIT isKimiReasoningEnabledChanged(); });
    m_state.isKimiModalReasoningEnabled.addListener([this] { Q_EMIT isKimiModalReasoningEnabledChanged(); });
}

QVariantList ModelsViewModel::availableModels() const
{
    const auto &v = m_state.availableModels.get();
    return modelEntries(v);
}

QString ModelsViewModel::selectedModelID() const
{
    const auto &v = m_state.selectedModelID.get();
    return v;
}

void ModelsViewModel::setSelectedModelID(const QString &value)
{
    m_settings.chooseModel(value);
}

QString ModelsViewModel::selectedEffort() const
{
    const auto &v = m_state.selectedEffort.get();
    return rawValue(v);
}

void ModelsViewModel::setSelectedEffort(const QString &value)
{
    if (const auto parsed = fromRawValue<ClaudeEffort>(value))
        m_settings.selectEffort(*parsed);
}

bool ModelsViewModel::isKimiReasoningEnabled() const
{
    const auto &v = m_state.isKimiReasoningEnabled.get();
    return v;
}

void ModelsViewModel::setIsKimiReasoningEnabled(bool value)
{
    m_settings.setKimiReasoningEnabled(value);
}

bool ModelsViewModel::isKimiModalReasoningEnabled() const
{
    const auto &v = m_state.isKimiModalReasoningEnabled.get();
    return v;
}

void ModelsViewModel::setIsKimiModalReasoningEnabled(bool value)
{
    m_settings.setKimiModalReasoningEnabled(value);
}
