#include "ui/newchat/new_chat_stage_items.h"

void NewChatStageMetrics::setPaneWidth(double value)
{
    if (value == m_width)
        return;
    m_width = value;
    Q_EMIT changed();
}

void NewChatStageMetrics::setPaneHeight(double value)
{
    if (value == m_height)
        return;
    m_height = value;
    Q_EMIT changed();
}

void NewChatStageMetrics::setComposerInsetHeight(double value)
{
    if (value == m_composerInset)
        return;
    m_composerInset = value;
    Q_EMIT changed();
}

double NewChatStageMetrics::statusFooterWidth() const
{
    const NewChatStageLayout stage = layout();
    if (stage.isLarge)
        return 380;
    return stage.isCompact ? 280 : 340;
}
