#pragma once

#include <memory>
#include <utility>

// A value held behind a shared pointer: copies share one instance until one of them is edited,
// so a large record (a run record inside a chat message) costs one reference count to copy, and
// comparing two copies of the same instance is a pointer comparison.
template <typename T> class SharedValue
{
public:
    SharedValue()
        : m_value(std::make_shared<T>())
    { }
    SharedValue(T value)
        : m_value(std::make_shared<T>(std::move(value)))
    { }

    const T &get() const { return *m_value; }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }

    // The value for changing it; detaches this copy from the others first.
    T &edit()
    {
        if (m_value.use_count() != 1)
            m_value = std::make_shared<T>(*m_value);
        return *m_value;
    }

    bool operator==(const SharedValue &other) const { return m_value == other.m_value || *m_value == *other.m_value; }

private:
    std::shared_ptr<T> m_value;
};

template <typename T> size_t qHash(const SharedValue<T> &value, size_t seed = 0)
{
    return qHash(*value, seed);
}
