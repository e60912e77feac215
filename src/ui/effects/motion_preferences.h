#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// Whether the views pick the plain variant of every animation and effect: an opacity fade, a
// short ease-out or nothing, instead of springs, blurs and 3-D turns. Follows the desktop's
// reduced-motion wish (DesktopAccessibility); one for the process, shared by every window.
class MotionPreferences : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    static MotionPreferences &instance();
    static MotionPreferences *create(QQmlEngine *, QJSEngine *);

    bool reduceMotion() const { return m_reduceMotion; }
    // The desktop's answer, or a test's.
    void setReduceMotion(bool value);

Q_SIGNALS:
    void reduceMotionChanged();

private:
    MotionPreferences();
    bool m_reduceMotion = false;
};
