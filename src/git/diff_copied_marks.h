#pragma once

#include "platform/clock.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>

// The "copied" marks of the diff copy buttons: a key shows its mark from a successful copy until
// `duration` after the newest copy of that key. GUI thread only; the time goes through the Clock.
class DiffCopiedMarks
{
public:
    static constexpr std::chrono::milliseconds duration{ 1200 };

    // `changed` runs after the set of marked keys changed.
    DiffCopiedMarks(Clock &clock, std::function<void()> changed);
    DiffCopiedMarks(const DiffCopiedMarks &) = delete;
    DiffCopiedMarks &operator=(const DiffCopiedMarks &) = delete;

    void mark(const QString &key);
    const QSet<QString> &keys() const { return m_keys; }

private:
    Clock &m_clock;
    std::function<void()> m_changed;
    QObject m_timerContext;
    QSet<QString> m_keys;
    // Counts the copies of each key; an older copy's timer finds a newer count and leaves the mark.
    QHash<QString, quint64> m_generationByKey;
};
