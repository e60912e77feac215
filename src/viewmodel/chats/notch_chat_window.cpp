#include "viewmodel/chats/notch_chat_window.h"

NotchChatWindow::~NotchChatWindow() = default;
