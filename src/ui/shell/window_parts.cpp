#include "ui/shell/window_parts.h"

#include "viewmodel/window/app_view_model.h"

WindowParts::WindowParts(AppViewModel &viewModel, QObject *parent)
    : QObject(parent)
    , m_chats(viewModel)
    , m_accounts(viewModel)
    , m_timeline(viewModel)
{ }

WindowParts::~WindowParts() = default;
