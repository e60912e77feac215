#pragma once

#include <QCache>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <optional>

// A process-wide cache that any thread may use: a QCache under a mutex, bounded both by a number of
// entries and by a total cost in a unit the owner chooses (bytes, UTF-16 units). Entries may go at
// any time, so a caller must always be able to compute a value again.
//
// QCache bounds only the total cost. Both bounds are kept by giving each entry the weight
// max(cost / maxCost, 1 / maxCount), scaled to integers: while the weights sum to at most one, the
// entries number at most maxCount and their costs sum to at most maxCost.
template <typename Key, typename T> class SharedCache
{
public:
    SharedCache(qsizetype maxCount, qsizetype maxCost)
        : m_maxCount(std::max<qsizetype>(maxCount, 1))
        , m_maxCost(std::max<qsizetype>(maxCost, 1))
        , m_cache(m_maxCount * m_maxCost)
    { }

    Q_DISABLE_COPY_MOVE(SharedCache)

    std::optional<T> value(const Key &key) const
    {
        const QMutexLocker locker(&m_mutex);
        if (const T *found = m_cache.object(key))
            return *found;
        return std::nullopt;
    }

    bool contains(const Key &key) const
    {
        const QMutexLocker locker(&m_mutex);
        return m_cache.contains(key);
    }

    // An entry whose cost alone exceeds the cost bound is not kept.
    void insert(const Key &key, T value, qsizetype cost)
    {
        const qsizetype weight = std::max(std::max<qsizetype>(cost, 0) * m_maxCount, m_maxCost);
        const QMutexLocker locker(&m_mutex);
        m_cache.insert(key, new T(std::move(value)), weight);
    }

    // Removes the entries whose key `drop` accepts.
    template <typename Predicate> void removeIf(Predicate drop)
    {
        const QMutexLocker locker(&m_mutex);
        const QList<Key> keys = m_cache.keys();
        for (const Key &key : keys) {
            if (drop(key))
                m_cache.remove(key);
        }
    }

    qsizetype count() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_cache.count();
    }

    void clear()
    {
        const QMutexLocker locker(&m_mutex);
        m_cache.clear();
    }

private:
    const qsizetype m_maxCount;
    const qsizetype m_maxCost;
    mutable QMutex m_mutex;
    QCache<Key, T> m_cache;
};
