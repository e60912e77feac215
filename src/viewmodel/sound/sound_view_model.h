#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class SoundRequests;

// The window's sounds as the views ask for them (vm.sound).
class SoundViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")

public:
    SoundViewModel(SoundRequests &sounds, QObject *parent);

    Q_INVOKABLE void playCue(const QString &cue, double volume);
    Q_INVOKABLE void playSeismicCharge(const QString &intensity);
    Q_INVOKABLE void previewSeismicCharge();

private:
    SoundRequests &m_sounds;
};
