#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The user's glass amount for large surfaces (Preferences::glassAmount): "moreOpaque" lays an extra, more opaque sheet
// behind them; "standard" and any other value do not. Follows a change made in any window at once.
class GlassSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isMoreOpaque READ isMoreOpaque NOTIFY isMoreOpaqueChanged)

public:
    explicit GlassSettings(QObject *parent = nullptr);

    static bool storedMoreOpaque();

    bool isMoreOpaque() const { return m_moreOpaque; }

Q_SIGNALS:
    void isMoreOpaqueChanged();

private:
    bool m_moreOpaque = false;
};

// A pressed button's look for QML: scale and opacity from the press, the button's state and the
// style's values.
class PressFeedback : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pressed MEMBER m_pressed NOTIFY changed)
    Q_PROPERTY(bool enabled MEMBER m_enabled NOTIFY changed)
    Q_PROPERTY(bool reduceMotion MEMBER m_reduceMotion NOTIFY changed)
    Q_PROPERTY(double pressedScale MEMBER m_pressedScale NOTIFY changed)
    Q_PROPERTY(double pressedOpacity MEMBER m_pressedOpacity NOTIFY changed)
    Q_PROPERTY(double scale READ scale NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)

public:
    using QObject::QObject;
    double scale() const;
    double opacity() const;

Q_SIGNALS:
    void changed();

private:
    bool m_pressed = false;
    bool m_enabled = true;
    bool m_reduceMotion = false;
    double m_pressedScale = 0.97;
    double m_pressedOpacity = 0.72;
};
