#include "ui/newchat/new_chat_stage_effect.h"

void NewChatStageEffect::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT changed();
}

void NewChatStageEffect::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT changed();
}

NewChatHandoffEffects::ScaledView NewChatStageEffect::view() const
{
    return m_kind == Kind::HeroImplosion ? NewChatHandoffEffects::heroImplosion(m_progress)
                                         : NewChatHandoffEffects::transcriptEjection(m_progress);
}
