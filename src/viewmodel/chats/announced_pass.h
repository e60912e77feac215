#pragma once

#include "platform/clock.h"

#include <QObject>

#include <functional>

// A view model's pass over its chats: it works out what it shows, then announces it (its models'
// rows, its signals). A handler of that announcement may change the view model again (a card made
// for a new row reporting its frame, a filter chosen at once); that change is evaluated on the next
// turn of the event loop, once the models are done, instead of inside their updates. GUI thread;
// the deferred pass runs on the given clock and is dropped with the owner.
class AnnouncedPass
{
public:
    AnnouncedPass(Clock &clock, QObject &owner, std::function<void()> evaluate);
    ~AnnouncedPass();
    AnnouncedPass(const AnnouncedPass &) = delete;
    AnnouncedPass &operator=(const AnnouncedPass &) = delete;

    // True while a pass announces: the evaluation asked now is scheduled for the next turn.
    bool defersEvaluation();

    // Marks the announcement of a pass for its scope.
    class Announcing
    {
    public:
        explicit Announcing(AnnouncedPass &pass)
            : m_pass(pass)
        {
            m_pass.m_isAnnouncing = true;
        }
        ~Announcing() { m_pass.m_isAnnouncing = false; }
        Announcing(const Announcing &) = delete;
        Announcing &operator=(const Announcing &) = delete;

    private:
        AnnouncedPass &m_pass;
    };

private:
    Clock &m_clock;
    QObject &m_owner;
    std::function<void()> m_evaluate;
    bool m_isAnnouncing = false;
    TimerHandle m_task;
};
