#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// The state of a text that is still streaming in: which text is on screen, and how far down the
// reveal mask shows it. The caller hands the whole text so far on every update; the screen follows
// at most every 100 ms, but at once at a natural boundary (a text ending in a line feed, a fence,
// ". ", "! " or "? "), after a jump of more than 95 UTF-16 units, and when the text shrinks. New
// lines are revealed from the top down by a soft-edged mask that glides (a critically damped spring
// whose response grows with the distance) behind the text; when streaming ends the mask runs past
// the end and goes. With reduced motion there is no mask. Delays run on RichContentClock; GUI thread.
class StreamingChatMarkdownState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming WRITE setStreaming NOTIFY isStreamingChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(double contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(QString shownMarkdown READ shownMarkdown NOTIFY shownMarkdownChanged)
    Q_PROPERTY(double revealedHeight READ revealedHeight NOTIFY revealChanged)
    Q_PROPERTY(bool revealAnimated READ revealAnimated NOTIFY revealChanged)
    Q_PROPERTY(double revealResponse READ revealResponse NOTIFY revealChanged)
    Q_PROPERTY(bool isRevealEffectActive READ isRevealEffectActive NOTIFY revealChanged)
    Q_PROPERTY(double revealFeather READ revealFeather CONSTANT)

public:
    static constexpr std::chrono::milliseconds minimumCommitInterval{ 100 };
    static constexpr double feather = 36; // the mask's soft edge, points
    static constexpr double overlap = 16; // how far the reveal line runs below the text while streaming

    explicit StreamingChatMarkdownState(QObject *parent = nullptr);
    ~StreamingChatMarkdownState() override;

    // The spring's response for a distance, in seconds: 0.42 for one 72-point step or less, 0.055
    // more for each further started step, at most 2.4.
    static double revealSpringResponse(double distance);
    // How long after the final reveal starts the mask goes: the response for the whole height plus
    // 0.3 s, in whole milliseconds (720 to 2700).
    static std::chrono::milliseconds revealTeardownDelay(double contentHeight);

    const QString &markdown() const { return m_markdown; }
    void setMarkdown(const QString &markdown);
    bool isStreaming() const { return m_isStreaming; }
    void setStreaming(bool streaming);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    // On screen (false at creation): coming on screen commits the current text; leaving cancels what
    // waits and drops a text not yet committed.
    bool isActive() const { return m_active; }
    void setActive(bool active);
    double contentHeight() const { return m_contentHeight; }
    void setContentHeight(double height);

    // The text on screen: the last committed one, or the whole text while nothing is committed.
    QString shownMarkdown() const { return m_displayed.isEmpty() ? m_markdown : m_displayed; }
    const QString &displayedMarkdown() const { return m_displayed; }
    double revealedHeight() const { return m_revealedHeight; }
    // Whether the last change of revealedHeight glides (with revealResponse) or jumps.
    bool revealAnimated() const { return m_revealAnimated; }
    double revealResponse() const { return m_revealResponse; }
    bool isRevealEffectActive() const { return m_isRevealEffectActive; }
    double revealFeather() const { return feather; }
    bool hasPendingCommit() const { return m_flush.isActive(); }
    bool hasPendingTeardown() const { return m_teardown.isActive(); }

Q_SIGNALS:
    void markdownChanged();
    void isStreamingChanged();
    void reduceMotionChanged();
    void activeChanged();
    void contentHeightChanged();
    void shownMarkdownChanged();
    void revealChanged();

private:
    void commit(const QString &text);
    void scheduleCommit(const QString &text);
    void cancelPendingTasks();
    void finishReveal();
    void setReveal(double height, bool animated, double response = 0);
    void setRevealEffectActive(bool active);

    QString m_markdown;
    bool m_isStreaming = false;
    bool m_reduceMotion = false;
    bool m_active = false;
    QString m_displayed;
    std::optional<QString> m_pending;
    TimerHandle m_flush;
    std::optional<std::chrono::milliseconds> m_lastCommitAt;
    double m_contentHeight = 0;
    double m_revealedHeight = 0;
    bool m_revealAnimated = false;
    double m_revealResponse = 0;
    bool m_isRevealEffectActive = false;
    TimerHandle m_teardown;
};
