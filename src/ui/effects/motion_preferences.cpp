#include "ui/effects/motion_preferences.h"

#include "platform/desktop_accessibility.h"

MotionPreferences::MotionPreferences()
{
    DesktopAccessibility::followReducedMotion(this, [this](bool reduce) { setReduceMotion(reduce); });
}

MotionPreferences &MotionPreferences::instance()
{
    static MotionPreferences *preferences = new MotionPreferences;
    return *preferences;
}

MotionPreferences *MotionPreferences::create(QQmlEngine *, QJSEngine *)
{
    MotionPreferences *preferences = &instance();
    QQmlEngine::setObjectOwnership(preferences, QQmlEngine::CppOwnership);
    return preferences;
}

void MotionPreferences::setReduceMotion(bool value)
{
    if (value == m_reduceMotion)
        return;
    m_reduceMotion = value;
    Q_EMIT reduceMotionChanged();
}
