#include "ui/gauntletanimation/gauntlet_activation_scene.h"

#include <cmath>

using namespace Qt::StringLiterals;
namespace Timeline = GauntletActivationTimeline;

namespace {

std::chrono::milliseconds milliseconds(double seconds)
{
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

bool isDiscrete(Timeline::Quantity quantity)
{
    return quantity == Timeline::Quantity::Pose || quantity == Timeline::Quantity::ExplanationVisible
        || quantity == Timeline::Quantity::ExplanationFocused;
}

} // namespace

GauntletActivationScene::GauntletActivationScene(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{
    for (const Timeline::Change &change : Timeline::reset(false))
        m_values[std::size_t(change.quantity)] = change.value;
}

GauntletActivationScene::~GauntletActivationScene()
{
    m_stepTimer.cancel();
    m_confirmTimer.cancel();
}

void GauntletActivationScene::setReduceMotion(bool value)
{
    if (value == m_reduceMotion)
        return;
    m_reduceMotion = value;
    Q_EMIT reduceMotionChanged();
}

QString GauntletActivationScene::artifactAssetName() const
{
    switch (Timeline::Pose(std::lround(value(Quantity::Pose)))) {
    case Timeline::Pose::Open:
        return u"GauntletOpen"_s;
    case Timeline::Pose::HalfClenched:
        return u"GauntletHalfClenched"_s;
    case Timeline::Pose::Closed:
        return u"GauntletClosed"_s;
    }
    return u"GauntletOpen"_s;
}

void GauntletActivationScene::start()
{
    m_stepTimer.cancel();
    m_confirmTimer.cancel();
    m_steps = Timeline::steps(m_reduceMotion);
    m_tweens = {};
    m_hapticTaps = 0;
    apply({ Timeline::immediate(), Timeline::reset(m_reduceMotion) });
    if (m_confirmationInFlight) {
        m_confirmationInFlight = false;
        Q_EMIT confirmationInFlightChanged();
    }
    // The first frame shows the reset state before anything moves.
    m_stepTimer = m_clock->singleShot(std::chrono::milliseconds(0), this, [this] { runStep(0); });
}

void GauntletActivationScene::runStep(int index)
{
    if (index >= m_steps.size())
        return;
    const Timeline::Step &step = m_steps.at(index);
    if (step.haptic) {
        ++m_hapticTaps;
        Q_EMIT hapticTapped();
    }
    for (const Timeline::Transaction &transaction : step.transactions)
        apply(transaction);
    if (index + 1 < m_steps.size())
        m_stepTimer = m_clock->singleShot(milliseconds(step.wait), this, [this, index] { runStep(index + 1); });
}

void GauntletActivationScene::confirmActivation()
{
    if (m_confirmationInFlight)
        return;
    m_confirmationInFlight = true;
    Q_EMIT confirmationInFlightChanged();
    apply(Timeline::retreat(m_reduceMotion));
    m_confirmTimer = m_clock->singleShot(
        milliseconds(Timeline::retreatDuration(m_reduceMotion)), this, [this] { Q_EMIT confirmed(); });
}

void GauntletActivationScene::apply(const Timeline::Transaction &transaction)
{
    const auto now = m_clock->monotonicNow();
    // Values under way stand where they are now; a new change starts from there.
    tick();
    bool explanation = false;
    for (const Timeline::Change &change : transaction.changes) {
        const auto slot = std::size_t(change.quantity);
        if (change.quantity == Quantity::ExplanationVisible) {
            m_explanationTransition
                = transaction.curve.kind == Timeline::Curve::Kind::Immediate ? 0 : transaction.curve.duration;
        }
        explanation = explanation || change.quantity == Quantity::ExplanationVisible
            || change.quantity == Quantity::ExplanationFocused;
        if (transaction.curve.kind == Timeline::Curve::Kind::Immediate || isDiscrete(change.quantity)) {
            m_tweens[slot].active = false;
            m_values[slot] = change.value;
            continue;
        }
        m_tweens[slot] = { m_values[slot], change.value, now, transaction.curve, true };
    }
    tick();
    if (explanation)
        Q_EMIT explanationChanged();
}

void GauntletActivationScene::tick()
{
    const auto now = m_clock->monotonicNow();
    bool running = false;
    for (std::size_t i = 0; i < m_tweens.size(); ++i) {
        Tween &tween = m_tweens[i];
        if (!tween.active)
            continue;
        const double elapsed = double((now - tween.start).count()) / 1000.0;
        m_values[i] = tween.from + (tween.to - tween.from) * tween.curve.at(elapsed);
        if (elapsed >= tween.curve.settlesAfter()) {
            m_values[i] = tween.to;
            tween.active = false;
        } else {
            running = true;
        }
    }
    updateFrame();
    setAnimating(running);
}

void GauntletActivationScene::setStageSize(QSizeF size)
{
    if (size == m_stageSize)
        return;
    m_stageSize = size;
    updateFrame();
}

void GauntletActivationScene::setSourcePoint(QPointF point)
{
    if (point == m_sourcePoint)
        return;
    m_sourcePoint = point;
    updateFrame();
}

bool GauntletActivationScene::impactFieldActive() const
{
    return Timeline::impactFieldActive(impactProgress(), m_reduceMotion);
}

double GauntletActivationScene::cardBottomPadding() const
{
    return Timeline::cardBottomPadding(m_stageSize.height());
}

void GauntletActivationScene::updateFrame()
{
    m_frame = Timeline::frame(
        m_stageSize, m_sourcePoint, travelProgress(), artifactKick(), energyProgress(), m_reduceMotion);
    Q_EMIT frameChanged();
}

void GauntletActivationScene::setAnimating(bool animating)
{
    if (animating == m_animating)
        return;
    m_animating = animating;
    Q_EMIT animatingChanged();
}
