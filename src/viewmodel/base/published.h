#pragma once

#include <functional>
#include <utility>
#include <vector>

// One published property of a window's state: a value that the window's views watch.
//
// Every assignment runs "store, emit, then observe": the value is stored, every listener is told
// (the QML faces emit their NOTIFY signal here), then every observer runs with the previous value
// at hand (settings persistence, dependent state). Every assignment counts, also one of an equal
// value: observers that store a setting store it again.
//
// An observer may assign other published properties, or this one again; such an assignment runs
// its own listeners and observers before the outer observer goes on. The state is confined to the
// GUI thread.
template <typename T> class Published
{
public:
    using Listener = std::function<void()>;
    using Observer = std::function<void(const T &previous)>;

    Published() = default;
    explicit Published(T initial)
        : m_value(std::move(initial))
    { }
    Published(const Published &) = delete;
    Published &operator=(const Published &) = delete;

    const T &get() const { return m_value; }
    const T &operator()() const { return m_value; }

    // Store, tell the listeners, then run the observers.
    void set(T value)
    {
        T previous = std::exchange(m_value, std::move(value));
        notify();
        for (std::size_t i = 0; i < m_observers.size(); ++i)
            m_observers[i](previous);
    }

    // Store and tell the listeners, without the observers: for an observer that corrects the value
    // it is observing (a clamp) and then decides itself what else runs.
    void setWithoutObservers(T value)
    {
        m_value = std::move(value);
        notify();
    }

    // Changes the value in place (an insert into a set, say) as one assignment.
    template <typename F> void modify(F change)
    {
        T value = m_value;
        change(value);
        set(std::move(value));
    }

    // Listeners are the views' side (NOTIFY signals); they must not assign state. Watching is no
    // write: a feature that may only read the value (through const access) may watch it too.
    void addListener(Listener listener) const { m_listeners.push_back(std::move(listener)); }
    // Observers are the view model's own reactions, run in the order they were added.
    void addObserver(Observer observer) const { m_observers.push_back(std::move(observer)); }

private:
    void notify()
    {
        for (const Listener &listener : m_listeners)
            listener();
    }

    T m_value{};
    mutable std::vector<Listener> m_listeners;
    mutable std::vector<Observer> m_observers;
};
