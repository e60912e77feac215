#include "ui/conversation/conversation_pane_item.h"

ConversationPaneItem::ConversationPaneItem(QQuickItem *parent)
    : QQuickItem(parent)
{ }

void ConversationPaneItem::setViewModel(AppViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    delete m_parts;
    m_viewModel = viewModel;
    m_parts = m_viewModel ? new ConversationPaneParts(*m_viewModel, this) : nullptr;
    Q_EMIT viewModelChanged();
}
