#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// When and how a usage ring moves its arc. On appearing it starts from 0 and, after its entrance
// delay, sweeps to its fraction; a change of the fraction sweeps straight to the new value (voiding
// an entrance still waiting); with reduced motion every value is shown at once. Each appear, change
// and disappear starts a new generation, and a waiting entrance sweeps only if its generation is
// still the current one.
class UsageRingSweep : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasFraction READ hasFraction WRITE setHasFraction NOTIFY inputChanged)
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY inputChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputChanged)
    Q_PROPERTY(double entranceDelay READ entranceDelay WRITE setEntranceDelay NOTIFY inputChanged)

public:
    static constexpr int entranceMsecs = 700;
    static constexpr int changeMsecs = 500;

    explicit UsageRingSweep(QObject *parent = nullptr);

    bool hasFraction() const { return m_hasFraction; }
    void setHasFraction(bool value);
    double fraction() const { return m_fraction; }
    void setFraction(double value);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool value) { m_reduceMotion = value; }
    double entranceDelay() const { return m_entranceDelay; }
    void setEntranceDelay(double seconds) { m_entranceDelay = seconds; }

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // The entrance delay of `generation` has passed.
    void entranceElapsed(int generation);
    int generation() const { return m_generation; }

Q_SIGNALS:
    void inputChanged();
    // Show `value` at once.
    void jump(double value);
    // Animate to `value` over `msecs`.
    void sweep(double value, int msecs);

private:
    void fractionChanged();

    bool m_hasFraction = false;
    double m_fraction = 0;
    bool m_reduceMotion = false;
    double m_entranceDelay = 0;
    bool m_appeared = false;
    int m_generation = 0;
    QTimer m_entrance;
};
