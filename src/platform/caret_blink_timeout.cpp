#include "platform/caret_blink_timeout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CaretBlinkTimeout::CaretBlinkTimeout(Clock &clock, std::chrono::milliseconds timeout)
    : m_clock(clock)
    , m_timeout(timeout)
    , m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
    , m_lastInput(clock.monotonicNow())
{
    if (m_flashTime <= 0)
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_idleCheck = m_clock.singleShot(m_timeout, this, [this] { checkIdle(); });
}

CaretBlinkTimeout::~CaretBlinkTimeout()
{
    m_idleCheck.cancel();
    setBlinking(true);
}

bool CaretBlinkTimeout::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        inputArrived();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlinkTimeout::inputArrived()
{
    // One event reaches the filter once for the window and again for each item it is handed to:
    // only the time is taken here, the pending check looks at it when it falls due.
    m_lastInput = m_clock.monotonicNow();
    if (m_blinking)
        return;
    setBlinking(true);
    m_idleCheck = m_clock.singleShot(m_timeout, this, [this] { checkIdle(); });
}

void CaretBlinkTimeout::checkIdle()
{
    const std::chrono::milliseconds idle = m_clock.monotonicNow() - m_lastInput;
    if (idle >= m_timeout) {
        setBlinking(false);
        return;
    }
    m_idleCheck = m_clock.singleShot(m_timeout - idle, this, [this] { checkIdle(); });
}

void CaretBlinkTimeout::setBlinking(bool blinking)
{
    if (m_blinking == blinking || m_flashTime <= 0)
        return;
    m_blinking = blinking;
    QGuiApplication::styleHints()->setCursorFlashTime(blinking ? m_flashTime : 0);
}
