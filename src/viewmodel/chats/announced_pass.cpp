#include "viewmodel/chats/announced_pass.h"

AnnouncedPass::AnnouncedPass(Clock &clock, QObject &owner, std::function<void()> evaluate)
    : m_clock(clock)
    , m_owner(owner)
    , m_evaluate(std::move(evaluate))
{ }

AnnouncedPass::~AnnouncedPass()
{
    m_task.cancel();
}

bool AnnouncedPass::defersEvaluation()
{
    if (!m_isAnnouncing)
        return false;
    if (!m_task.isActive()) {
        m_task = m_clock.singleShot(std::chrono::milliseconds(0), &m_owner, [this] {
            m_task = {};
            m_evaluate();
        });
    }
    return true;
}
