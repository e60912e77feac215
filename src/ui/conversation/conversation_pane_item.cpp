#include "ui/conversation/conversation_pane_item.h"

#include <QtQml/qqmlextensionplugin.h>

// The page's modules come with the pane that hosts it.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_WebTranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TimelinePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_RichContentPlugin)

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
