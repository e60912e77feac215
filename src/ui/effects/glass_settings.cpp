#include "ui/effects/glass_settings.h"

#include "platform/preferences.h"
#include "ui/effects/effect_geometry.h"

using namespace Qt::StringLiterals;

GlassSettings::GlassSettings(QObject *parent)
    : QObject(parent)
    , m_moreOpaque(storedMoreOpaque())
{
    Preferences::instance().observe(Preferences::glassAmount, this, [this] {
        const bool moreOpaque = storedMoreOpaque();
        if (moreOpaque == m_moreOpaque)
            return;
        m_moreOpaque = moreOpaque;
        Q_EMIT isMoreOpaqueChanged();
    });
}

bool GlassSettings::storedMoreOpaque()
{
    return Preferences::instance().value(Preferences::glassAmount) == "moreOpaque"_L1;
}

double PressFeedback::scale() const
{
    return EffectGeometry::pressLook(m_pressed, m_enabled, m_reduceMotion, m_pressedScale, m_pressedOpacity).scale;
}

double PressFeedback::opacity() const
{
    return EffectGeometry::pressLook(m_pressed, m_enabled, m_reduceMotion, m_pressedScale, m_pressedOpacity).opacity;
}
