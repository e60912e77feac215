#include "ui/effects/glass_settings.h"

#include "platform/user_defaults.h"
#include "ui/effects/effect_geometry.h"

using namespace Qt::StringLiterals;

GlassSettings::GlassSettings(QObject *parent)
    : QObject(parent)
    , m_moreOpaque(storedMoreOpaque())
{
    connect(&UserDefaultsNotifier::instance(), &UserDefaultsNotifier::changed, this, [this](const QString &key) {
        if (key != amountKey)
            return;
        const bool moreOpaque = storedMoreOpaque();
        if (moreOpaque == m_moreOpaque)
            return;
        m_moreOpaque = moreOpaque;
        Q_EMIT isMoreOpaqueChanged();
    });
}

bool GlassSettings::storedMoreOpaque()
{
    return UserDefaults::value(amountKey).value_or(QVariant()).toString() == "moreOpaque"_L1;
}

double PressFeedback::scale() const
{
    return EffectGeometry::pressLook(m_pressed, m_enabled, m_reduceMotion, m_pressedScale, m_pressedOpacity).scale;
}

double PressFeedback::opacity() const
{
    return EffectGeometry::pressLook(m_pressed, m_enabled, m_reduceMotion, m_pressedScale, m_pressedOpacity).opacity;
}
