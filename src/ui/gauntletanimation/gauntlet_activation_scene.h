#pragma once

#include "platform/clock.h"
#include "ui/gauntletanimation/gauntlet_activation_timeline.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>

// The state of one Gauntlet activation and the timeline that drives it: `start` resets it and plays
// the steps (flight, darkening, charge, clench, strike) on the clock until the explanation card
// shows; `confirmActivation` plays the retreat once and then says `confirmed`. Each animated value
// moves on its curve from where it stood when its change began; a frame (`tick`, from the window's
// frames while `animating`) brings the values up to the clock's now. Destroying the scene ends
// both sequences: no later step runs and no confirmation is said. Times go through a Clock (the
// system's unless a test gives one). GUI thread only.
class GauntletActivationScene : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool animating READ isAnimating NOTIFY animatingChanged)
    Q_PROPERTY(double blackoutProgress READ blackoutProgress NOTIFY frameChanged)
    Q_PROPERTY(double travelProgress READ travelProgress NOTIFY frameChanged)
    Q_PROPERTY(double energyProgress READ energyProgress NOTIFY frameChanged)
    Q_PROPERTY(double artifactTransitionBlur READ artifactTransitionBlur NOTIFY frameChanged)
    Q_PROPERTY(double artifactOpacity READ artifactOpacity NOTIFY frameChanged)
    Q_PROPERTY(double impactProgress READ impactProgress NOTIFY frameChanged)
    Q_PROPERTY(double beamIntensity READ beamIntensity NOTIFY frameChanged)
    Q_PROPERTY(double flashOpacity READ flashOpacity NOTIFY frameChanged)
    Q_PROPERTY(double artifactKick READ artifactKick NOTIFY frameChanged)
    Q_PROPERTY(double clenchYaw READ clenchYaw NOTIFY frameChanged)
    // "GauntletOpen", "GauntletHalfClenched" or "GauntletClosed".
    Q_PROPERTY(QString artifactAssetName READ artifactAssetName NOTIFY frameChanged)
    Q_PROPERTY(bool explanationIsVisible READ explanationIsVisible NOTIFY explanationChanged)
    Q_PROPERTY(bool explanationIsFocused READ explanationIsFocused NOTIFY explanationChanged)
    // Seconds the card's last entrance or exit takes.
    Q_PROPERTY(double explanationTransition READ explanationTransition NOTIFY explanationChanged)
    Q_PROPERTY(bool confirmationInFlight READ confirmationInFlight NOTIFY confirmationInFlightChanged)
    // The stage: its size and the launch point in it (clamped into it by the caller).
    Q_PROPERTY(QSizeF stageSize READ stageSize WRITE setStageSize NOTIFY frameChanged)
    Q_PROPERTY(QPointF sourcePoint READ sourcePoint WRITE setSourcePoint NOTIFY frameChanged)
    // Where things stand in the stage at the current values.
    Q_PROPERTY(QPointF artifactCentre READ artifactCentre NOTIFY frameChanged)
    Q_PROPERTY(double artifactHeight READ artifactHeight NOTIFY frameChanged)
    Q_PROPERTY(QPointF restingPoint READ restingPoint NOTIFY frameChanged)
    Q_PROPERTY(QPointF impactCentre READ impactCentre NOTIFY frameChanged)
    Q_PROPERTY(double flightScale READ flightScale NOTIFY frameChanged)
    Q_PROPERTY(double flightTilt READ flightTilt NOTIFY frameChanged)
    Q_PROPERTY(double flightRoll READ flightRoll NOTIFY frameChanged)
    Q_PROPERTY(double kickScale READ kickScale NOTIFY frameChanged)
    Q_PROPERTY(double kickLift READ kickLift NOTIFY frameChanged)
    Q_PROPERTY(double cyanGlowOpacity READ cyanGlowOpacity NOTIFY frameChanged)
    Q_PROPERTY(double violetGlowOpacity READ violetGlowOpacity NOTIFY frameChanged)
    // The strike's distortion runs: with motion, while the impact is under way.
    Q_PROPERTY(bool impactFieldActive READ impactFieldActive NOTIFY frameChanged)
    Q_PROPERTY(double cardBottomPadding READ cardBottomPadding NOTIFY frameChanged)

public:
    using Quantity = GauntletActivationTimeline::Quantity;

    explicit GauntletActivationScene(QObject *parent = nullptr);
    ~GauntletActivationScene() override;

    // A test's clock in place of the system's; call before `start`.
    void setClock(Clock &clock) { m_clock = &clock; }

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool value);
    bool isAnimating() const { return m_animating; }

    double value(Quantity quantity) const { return m_values[std::size_t(quantity)]; }
    double blackoutProgress() const { return value(Quantity::Blackout); }
    double travelProgress() const { return value(Quantity::Travel); }
    double energyProgress() const { return value(Quantity::Energy); }
    double artifactTransitionBlur() const { return value(Quantity::TransitionBlur); }
    double artifactOpacity() const { return value(Quantity::ArtifactOpacity); }
    double impactProgress() const { return value(Quantity::Impact); }
    double beamIntensity() const { return value(Quantity::Beam); }
    double flashOpacity() const { return value(Quantity::Flash); }
    double artifactKick() const { return value(Quantity::Kick); }
    double clenchYaw() const { return value(Quantity::ClenchYaw); }
    QString artifactAssetName() const;
    bool explanationIsVisible() const { return value(Quantity::ExplanationVisible) > 0.5; }
    bool explanationIsFocused() const { return value(Quantity::ExplanationFocused) > 0.5; }
    double explanationTransition() const { return m_explanationTransition; }
    bool confirmationInFlight() const { return m_confirmationInFlight; }
    QSizeF stageSize() const { return m_stageSize; }
    void setStageSize(QSizeF size);
    QPointF sourcePoint() const { return m_sourcePoint; }
    void setSourcePoint(QPointF point);
    const GauntletActivationTimeline::Frame &frame() const { return m_frame; }
    QPointF artifactCentre() const { return m_frame.artifactCentre; }
    double artifactHeight() const { return m_frame.artifactHeight; }
    QPointF restingPoint() const { return m_frame.restingPoint; }
    QPointF impactCentre() const { return m_frame.impactCentre; }
    double flightScale() const { return m_frame.flightScale; }
    double flightTilt() const { return m_frame.flightTilt; }
    double flightRoll() const { return m_frame.flightRoll; }
    double kickScale() const { return m_frame.kickScale; }
    double kickLift() const { return m_frame.kickLift; }
    double cyanGlowOpacity() const { return m_frame.cyanGlowOpacity; }
    double violetGlowOpacity() const { return m_frame.violetGlowOpacity; }
    bool impactFieldActive() const;
    double cardBottomPadding() const;

    // How many haptic taps the timeline has asked for (one per run, just before the strike).
    int hapticTaps() const { return m_hapticTaps; }

    // Resets the state and plays the timeline from its first step.
    Q_INVOKABLE void start();
    // The card's confirm action: the first call plays the retreat, later ones do nothing.
    Q_INVOKABLE void confirmActivation();
    Q_INVOKABLE void tick();

Q_SIGNALS:
    void reduceMotionChanged();
    void animatingChanged();
    void frameChanged();
    void explanationChanged();
    void confirmationInFlightChanged();
    // The moment of the strike, where the desktop could give a haptic tap.
    void hapticTapped();
    // The retreat after a confirmation has played.
    void confirmed();

private:
    struct Tween {
        double from = 0;
        double to = 0;
        std::chrono::milliseconds start{ 0 };
        GauntletActivationTimeline::Curve curve;
        bool active = false;
    };

    void runStep(int index);
    void apply(const GauntletActivationTimeline::Transaction &transaction);
    void setAnimating(bool animating);
    void updateFrame();

    Clock *m_clock;
    TimerHandle m_stepTimer;
    TimerHandle m_confirmTimer;
    bool m_reduceMotion = false;
    bool m_animating = false;
    bool m_confirmationInFlight = false;
    int m_hapticTaps = 0;
    double m_explanationTransition = 0.46;
    QList<GauntletActivationTimeline::Step> m_steps;
    QSizeF m_stageSize;
    QPointF m_sourcePoint;
    GauntletActivationTimeline::Frame m_frame;
    std::array<double, GauntletActivationTimeline::quantityCount> m_values{};
    std::array<Tween, GauntletActivationTimeline::quantityCount> m_tweens{};
};
