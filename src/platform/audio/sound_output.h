#pragma once

#include "platform/audio/rendered_cue.h"

#include <QObject>

#include <memory>

// Where the soundtrack's players sound: eight players (six one-shot voices, the seismic charge's
// and the bed's) mixed under one master volume. Called on the GUI thread only, and no call waits
// for the audio device: an implementation does its work elsewhere and drops what it cannot play.
class SoundOutput : public QObject
{
    Q_OBJECT
public:
    using Buffer = std::shared_ptr<const RenderedCue>;

    static constexpr int oneShotPlayerCount = 6;
    static constexpr int seismicPlayer = 6;
    static constexpr int bedPlayer = 7;
    static constexpr int playerCount = 8;

    using QObject::QObject;

    // Starts the output when it does not run. False when it is known that it cannot run (no audio
    // device, a failed start): the caller drops what it meant to play; the start is tried again
    // all the same, so a device that turns up is used by a later call.
    virtual bool ensureRunning() = 0;
    virtual void setMasterVolume(float volume) = 0;
    virtual void setPlayerVolume(int player, float volume) = 0;
    // The buffer replaces whatever the player was playing and plays from its start, once or
    // looping seamlessly until stopped.
    virtual void schedule(int player, Buffer buffer, bool looping) = 0;
    virtual void stop(int player) = 0;
    // Stops the output and every player; the next ensureRunning() starts it again.
    virtual void stopAll() = 0;

Q_SIGNALS:
    // The default output device changed while the output ran.
    void configurationChanged();
};
