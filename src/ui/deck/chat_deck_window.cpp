#include "ui/deck/chat_deck_window.h"

ChatDeckWindow::~ChatDeckWindow() = default;
