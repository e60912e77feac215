#pragma once

#include "platform/clock.h"

#include <QObject>

#include <chrono>

// Stops every caret of the process blinking after a while with no key or click, as desktop toolkits
// do, so that an idle window does not redraw itself twice a second for ever: the caret then stays
// on. A key press, an input method's text or a mouse press anywhere in the process starts the blink
// again at once. It works through the style hints' caret flash time, which Qt Quick's text inputs
// and our own carets follow: 0 ("no blinking, always on") while stopped, the desktop's period
// otherwise. A desktop that does not blink carets at all is left alone.
//
// One for the process, made after the application object and before any window.
class CaretBlinkTimeout : public QObject
{
public:
    // GTK's gtk-cursor-blink-timeout.
    static constexpr std::chrono::milliseconds defaultTimeout{ 10'000 };

    explicit CaretBlinkTimeout(Clock &clock, std::chrono::milliseconds timeout = defaultTimeout);
    // Gives the carets the desktop's period back.
    ~CaretBlinkTimeout() override;

    bool isBlinking() const { return m_blinking; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void inputArrived();
    void checkIdle();
    void setBlinking(bool blinking);

    Clock &m_clock;
    const std::chrono::milliseconds m_timeout;
    // The desktop's period when this started.
    const int m_flashTime;
    std::chrono::milliseconds m_lastInput;
    TimerHandle m_idleCheck;
    bool m_blinking = true;
};
