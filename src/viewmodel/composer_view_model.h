#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

struct WindowState;

// Per-context composer state the view model keeps (vm.composer).
// Reads the window's state; a write goes through the property's setter and runs its observers.
class ComposerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(
        QStringList gauntletEnabledContextKeys READ gauntletEnabledContextKeys NOTIFY gauntletEnabledContextKeysChanged)

public:
    ComposerViewModel(WindowState &state, QObject *parent);

    QStringList gauntletEnabledContextKeys() const;

Q_SIGNALS:
    void gauntletEnabledContextKeysChanged();

private:
    WindowState &m_state;
};
