#include "ui/notch/notch_chat_window.h"

NotchChatWindow::~NotchChatWindow() = default;
