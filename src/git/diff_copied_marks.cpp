#include "git/diff_copied_marks.h"

DiffCopiedMarks::DiffCopiedMarks(Clock &clock, std::function<void()> changed)
    : m_clock(clock)
    , m_changed(std::move(changed))
{ }

void DiffCopiedMarks::mark(const QString &key)
{
    const bool added = !m_keys.contains(key);
    m_keys.insert(key);
    const quint64 generation = ++m_generationByKey[key];
    m_clock.singleShot(duration, &m_timerContext, [this, key, generation] {
        if (m_generationByKey.value(key) == generation && m_keys.remove(key))
            m_changed();
    });
    if (added)
        m_changed();
}
