#include "viewmodel/composer_view_model.h"

#include "viewmodel/face_values.h"
#include "viewmodel/window_state.h"

using namespace FaceValues;

ComposerViewModel::ComposerViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_state.metadata.gauntletEnabledContextKeys.addListener([this] { Q_EMIT gauntletEnabledContextKeysChanged(); });
}

QStringList ComposerViewModel::gauntletEnabledContextKeys() const
{
    const auto &v = m_state.metadata.gauntletEnabledContextKeys.get();
    return sortedTexts(v);
}
