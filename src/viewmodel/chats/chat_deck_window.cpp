#include "viewmodel/chats/chat_deck_window.h"

ChatDeckWindow::~ChatDeckWindow() = default;
